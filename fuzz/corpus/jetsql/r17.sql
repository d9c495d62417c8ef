DELETE menutm.* From menutm WHERE menutm.idm=1
