select AVTZAK1.* From AVTZAK1 WHERE id_type_menu=1
