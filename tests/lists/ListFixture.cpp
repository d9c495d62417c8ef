#include "ListFixture.h"

ListFixture::ListFixture()
{
    exec({
        // Units, groups, products.
        QStringLiteral("DELETE FROM ed_izmer"),
        QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (1, 'кг', 1000)"),
        QStringLiteral("INSERT INTO ed_izmer (id, ename, koef) VALUES (2, 'шт', 50)"),
        QStringLiteral("INSERT INTO product_group (id, pname) VALUES (1, 'Овощи')"),
        QStringLiteral("INSERT INTO product_group (id, pname) VALUES (2, 'Молочные')"),
        QStringLiteral("INSERT INTO products (id, pname, id_product_group, id_ed_izmer, fat, protein, carbohyd, calories) "
                       "VALUES (1, 'Морковь', 1, 1, 0.1, 1.3, 6.9, 35)"),
        QStringLiteral("INSERT INTO products (id, pname, id_product_group, id_ed_izmer, fat, protein, carbohyd, calories) "
                       "VALUES (2, 'Молоко', 2, 1, 3.2, 2.9, 4.7, 58)"),
        QStringLiteral("INSERT INTO products (id, pname, id_product_group, id_ed_izmer, fat, protein, carbohyd, calories) "
                       "VALUES (3, 'Картофель', 1, 1, 0.4, 2, 16.3, 77)"),
        QStringLiteral("INSERT INTO products (id, pname, id_product_group, id_ed_izmer, fat, protein, carbohyd, calories) "
                       "VALUES (4, 'Масло сливочное', 2, 1, 72.5, 0.8, 1.3, 661)"),
        // Stores and the balance scenario.
        QStringLiteral("DELETE FROM STORAGES"),
        QStringLiteral("INSERT INTO STORAGES (IDSS, name) VALUES (1, 'Основной')"),
        QStringLiteral("INSERT INTO STORAGES (IDSS, name) VALUES (2, 'Второй')"),
        QStringLiteral("INSERT INTO receipt (id, [№docum], rdate, status) VALUES (1, '1', #01/10/2026#, -1)"),
        QStringLiteral("INSERT INTO receipt (id, [№docum], rdate, status) VALUES (2, '2', #01/12/2026#, 0)"),
        QStringLiteral("INSERT INTO receipt (id, [№docum], rdate, status) VALUES (3, '3', #01/20/2026#, -1)"),
        QStringLiteral("INSERT INTO receipt (id, [№docum], rdate, status) VALUES (4, '4', #01/11/2026#, -1)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                       "VALUES (1, 1, 1, 10, 1, 1, 0, 85.5)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                       "VALUES (2, 1, 1, 5, 2, 1, 0, 99)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                       "VALUES (3, 1, 1, 7, 3, 1, 0, 80)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                       "VALUES (4, 1, 2, 3, 1, 1, 0, 5)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                       "VALUES (5, 2, 1, 0.1, 0, 1, -1, 60)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost, rddate) "
                       "VALUES (6, 2, 1, 0.2, 0, 1, -1, 60, #01/01/2026#)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                       "VALUES (7, 1, 1, 100, 1, 2, 0, 85.5)"),
        QStringLiteral("INSERT INTO storage (id, id_product, id_ed_izmer, quantity, id_receipt, IDSS, status, cost) "
                       "VALUES (8, 1, 1, 1, 4, 2, 0, 90)"),
        QStringLiteral("INSERT INTO expence_docum (id, [№docum], ddate, status) VALUES (1, '1', #01/11/2026#, -1)"),
        QStringLiteral("INSERT INTO expence_docum (id, [№docum], ddate, status) VALUES (2, '2', #01/12/2026#, 0)"),
        QStringLiteral("INSERT INTO expence_docum (id, [№docum], ddate, status) VALUES (3, '3', #01/16/2026#, -1)"),
        QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (1, 4, 1)"),
        QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (1, 1, 2)"),
        QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (1, 2, 3)"),
        QStringLiteral("INSERT INTO spisanie (id, [№docum], wdate, status) VALUES (1, '1', #01/12/2026#, -1)"),
        QStringLiteral("INSERT INTO spisanie_point (id_spisanie, id_storage, quantity) VALUES (1, 1, 1.5)"),
        // Eater types, menu types, the dishes.
        QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (1, 'Основное', 2)"),
        QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (2, 'Школьное', 2)"),
        QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (1, 'Ясли', 'Я', -1, 1, 0)"),
        QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (2, 'Сад', 'С', -1, 1, 0)"),
        QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (3, 'Школа', 'Ш', -1, 2, 1)"),
        QStringLiteral("INSERT INTO type_eating (id, ename, shname, status, id_type_menu, tip) VALUES (4, 'Выбывшие', 'В', 0, 1, 0)"),
        QStringLiteral("INSERT INTO type_meal (id, tname) VALUES (1, 'Вторые блюда')"),
        QStringLiteral("INSERT INTO type_meal (id, tname) VALUES (2, 'Соусы')"),
        QStringLiteral("INSERT INTO type_culinary (id, cname) VALUES (1, 'Тушение')"),
        QStringLiteral("DELETE FROM receptur"),
        QStringLiteral("INSERT INTO receptur (id, namev, namesh) VALUES (1, 'Сборник', 'Сб')"),
        QStringLiteral("INSERT INTO card_recipes (id, cname, [number], numrec, id_type_meal, id_type_culinary, id_receptur, "
                       "fat, protein, carbohyd, calories, cost) VALUES (1, 'Рагу овощное', '10', '45', 1, 1, 1, 5, 2, 12, 96, 40)"),
        QStringLiteral("INSERT INTO card_recipes (id, cname, [number], numrec, id_type_meal, id_type_culinary, id_receptur) "
                       "VALUES (2, 'Соус белый густой', '20', '12а', 2, 1, 1)"),
        QStringLiteral("INSERT INTO card_recipes (id, cname, [number], id_type_meal, id_type_culinary, id_receptur) "
                       "VALUES (3, 'Бульон куриный', '30', 2, 1, 1)"),
        QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isComment, isVariant, id_MainCard, "
                       "isCard) VALUES (1, 1, 1, 100, 80, 0, 0, 0, 0)"),
        QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isComment, isVariant, id_MainCard, "
                       "isCard) VALUES (2, 1, 3, 120, 90, 0, -1, 1, 0)"),
        QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isComment, isVariant, id_MainCard, "
                       "isCard, comment) VALUES (3, 1, 0, 0, 0, -1, 0, 0, 0, 'Подавать горячим')"),
        QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isComment, isVariant, id_MainCard, "
                       "isCard) VALUES (4, 1, 2, 30, 30, 0, 0, 0, -1)"),
        QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isComment, isVariant, id_MainCard, "
                       "isCard) VALUES (5, 2, 4, 10, 10, 0, 0, 0, 0)"),
        QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isComment, isVariant, id_MainCard, "
                       "isCard) VALUES (6, 2, 3, 50, 50, 0, 0, 0, -1)"),
        QStringLiteral("INSERT INTO recipes (id, id_card_recipes, id_product, brutto, netto, isComment, isVariant, id_MainCard, "
                       "isCard) VALUES (7, 3, 1, 10, 10, 0, 0, 0, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (1, 1, 200, 0, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (1, 2, 150, 50, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (1, 3, 250, 0, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (1, 4, 100, 0, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (2, 1, 100, 0, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (2, 2, 100, 0, 0)"),
        QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (3, 1, 100, 0, 0)"),
        // Vitamin C alone in calculations.
        QStringLiteral("UPDATE vitamin SET ispCard=0"),
        QStringLiteral("INSERT INTO vitamin (id, vname, shname, ispCard) VALUES (100, 'Витамин C', 'C', -1)"),
        QStringLiteral("INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) VALUES (1, 100, 2.5)"),
        QStringLiteral("INSERT INTO card_vitamin (id_card_recipes, id_vitamin, kol, kolpr) VALUES (1, 100, 10, 5)"),
    });
}
