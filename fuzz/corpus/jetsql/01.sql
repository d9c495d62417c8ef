INSERT INTO ed_izmer (id, ename, koef) VALUES (1, "кг", 1)
