#pragma once

class RecordDialog;

// The check boxes of the record dialog and the shape of a recipe row: product, nested dish, variant or
// comment, with the fields each state needs.

// A click on check box `index`: the changed mark, then the exclusive boxes of recipe rows and print
// options, and the restart of a search whose parameters changed.
void CheckBoxClicked(RecordDialog& dialog, int index);

// The main-row field of a variant or comment row: enabled, required and listed while "Вариант" or
// "Комментарий" is ticked.
void ShowMainRowField(RecordDialog& dialog);

// Field 3 of a recipe row as its state needs it: a comment text, the dish list or the product list.
void ShowRecipeRowField(RecordDialog& dialog);
