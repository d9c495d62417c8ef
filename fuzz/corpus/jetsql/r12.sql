select *  from norms_point, eating where  eating.id = norms_point.id_eating and norms_point.id_norms=1 order by eating.id
