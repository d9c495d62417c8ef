select * from card_recipes where lcase(cname) like " * компот * "
