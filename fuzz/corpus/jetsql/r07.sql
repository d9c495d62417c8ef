SELECT * from replace as r,products as p WHERE p.id=r.id_product_replace and r.id_product=1 ORDER BY p.pname
