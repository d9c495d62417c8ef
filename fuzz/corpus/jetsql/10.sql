INSERT INTO ed_izmer (id, ename, koef) VALUES (2, 'г', 1000)
