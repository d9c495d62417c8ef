SELECT s.* from storage as s left join receipt as r on r.id=s.id_receipt where iif(s.status=-1,s.status,r.status)=-1 and date_realization < # 12/20/2025 # and quantity>0
