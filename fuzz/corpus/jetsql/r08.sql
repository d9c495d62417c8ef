select * from AvtZak,AvtZak_Point where AvtZak.IDAvt=AvtZak_Point.IDAvt and kol>0
