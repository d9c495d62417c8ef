UPDATE products SET  products.pname = Trim([products]![pname])
