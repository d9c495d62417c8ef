select * from storage as s, products as p where s.id_product=p.id and id_product<>1 order by pname
