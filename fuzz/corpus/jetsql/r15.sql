SELECT * FROM products WHERE (((products.pname)="картофель")  AND ((products.id)<>2))
