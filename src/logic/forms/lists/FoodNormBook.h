#pragma once

class ListWindow;
class Workbook;
namespace db {
class Database;
}

// The food norm book: for each eater type on allowance a section with each food group, its daily norm
// for one person in grams and the products that count towards it, a section a page.

struct FoodNormBookResult {
    int eaterTypes = 0;
    int groups = 0;
};

FoodNormBookResult FillFoodNormBook(Workbook& book, db::Database& database);

// Makes the book and saves it in "Документы"; says so when no eater type has norms.
void PrintFoodNormBook();

// The food norms window's print entries: the window's print and the "keyNorms" item.
void PrintFoodNormBook(ListWindow& window);
