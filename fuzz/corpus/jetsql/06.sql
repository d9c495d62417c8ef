SELECT Count(plan_menu.id) AS [Count-id] From plan_menu GROUP BY plan_menu.id_day, plan_menu.id_eating, plan_menu.id_card_recipes,plan_menu.id_type_meal HAVING (((Count(plan_menu.id))>1))
