DELETE vremTablAnaliz.* From vremTablAnaliz
