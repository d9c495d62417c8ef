select * from card_recipes where cname="Суп картофельный"  and numrec="12" and id_receptur=1 and number="5"
