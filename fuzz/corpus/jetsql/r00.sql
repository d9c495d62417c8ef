SELECT distinct id_type_eating from quantity_eating as q,day_menu_point as d where d.id_day_menu=1 and d.id=q.id_day_menu_point
