#pragma once
#include <QDate>
#include <QDialog>
#include <functional>

class ComboBoxControl;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The report parameter dialog: one small modal dialog through which many commands ask the user for
// one thing before they act (an item of a list, a period, a date, a year, the target dish of a recipe
// copy, report parameters). The question code in the program-wide `windowCode` chooses, when the
// dialog is made, which frame it shows; the caller then fills the list, may change captions, shows it
// with exec() and reads the answer from the program-wide state after `dialogResult` says OK. The
// dialog never writes to the database.
//
// Opening protocol of a chooser:
//   state.selectedId = -1; state.dialogResult = 0; state.windowCode = InputChooseFromList;
//   ReportParameterDialog dialog(parent);
//   FillList(*dialog.Cm1, list);  dialog.Cm1->setCurrentIndex(0);
//   dialog.prepareChooser(title, frameCaption);
//   dialog.exec();  then test dialogResult and selectedId.
class ReportParameterDialog : public QDialog {
    Q_OBJECT
public:
    // Lays the dialog out for the code now in `windowCode`.
    explicit ReportParameterDialog(QWidget* parent = nullptr);
    ~ReportParameterDialog() override;

    // What a chooser caller does after filling `Cm1`: the dialog's caption, the caption of `Frame2`
    // (possibly empty), `Frame2` shown and `Frame1` hidden, and the OK button captioned "OK".
    void prepareChooser(const QString& caption, const QString& frameCaption);
    // A chooser's longer explanation (a list of names): shown whole above the list in a box of its own,
    // which wraps and scrolls, so that the dialog keeps to a small screen however long the text is.
    void setChooserDetail(const QString& text);
    QPlainTextEdit* chooserDetail = nullptr;

    // The OK button, the cancel button and the help button, as if clicked.
    void confirm();
    void cancel();
    void openHelp();

    // Period of two dates.
    QGroupBox* periodFrame = nullptr;
    QLabel* periodFromLabel = nullptr;
    QLabel* periodToLabel = nullptr;
    QDateEdit* periodFromDate = nullptr;
    QDateEdit* periodToDate = nullptr;
    QCheckBox* withPricesCheck = nullptr;
    // Year.
    QGroupBox* yearFrame = nullptr;
    QLineEdit* yearEdit = nullptr;
    QScrollBar* yearScroll = nullptr;
    // The list the caller fills.
    QGroupBox* listFrame = nullptr;
    ComboBoxControl* listCombo = nullptr;
    // One date.
    QGroupBox* dayFrame = nullptr;
    QDateEdit* dayDate = nullptr;
    // Store statement parameters.
    QGroupBox* stockReportFrame = nullptr;
    QLabel* stockPeriodLabel = nullptr;
    QLabel* stockFromLabel = nullptr;
    QLabel* stockToLabel = nullptr;
    QDateEdit* stockFromDate = nullptr;
    QDateEdit* stockToDate = nullptr;
    QLabel* storeLabel = nullptr;
    ComboBoxControl* storeCombo = nullptr;
    QLabel* includeLabel = nullptr;
    QCheckBox* includeSumsCheck = nullptr;
    QCheckBox* includeQuantitiesCheck = nullptr;
    QLabel* productLabel = nullptr;
    ComboBoxControl* productCombo = nullptr;
    // Target of a recipe copy.
    QGroupBox* recipeCopyFrame = nullptr;
    QLabel* categoryLabel = nullptr;
    ComboBoxControl* categoryCombo = nullptr;
    QLabel* dishLabel = nullptr;
    ComboBoxControl* dishCombo = nullptr;
    // Calculation card parameters.
    QGroupBox* costingCardFrame = nullptr;
    QLabel* costingDateLabel = nullptr;
    QDateEdit* costingDate = nullptr;
    QLabel* priceBasisLabel = nullptr;
    ComboBoxControl* priceBasisCombo = nullptr;
    QLabel* costingStoreLabel = nullptr;
    ComboBoxControl* costingStoreCombo = nullptr;
    // Buttons.
    QPushButton* printButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

    // The key of the item chosen in `combo`: false when no item is chosen (nothing selected, or the
    // user typed a text that is not the selected item's).
    static bool chosenKey(const ComboBoxControl* combo, long long& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Widens the dialog to its title before it shows, the controls kept in the middle.
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void loadForCode(int code);
    void fillDishesOfCategory();
    void followPeriodStart();
    void showChosenYear();
    // Calculation card and store statement parameters.
    void loadCostingCard();
    void loadStockReport(int code);
    bool acceptCostingCard();
    bool acceptStockReport(int code);
    void placeButtons(int topTwips, int outerHeightTwips);

public:
    // The price basis chosen (code 3): the store list is open only for the last receipt with store
    // accounting on.
    void applyPriceBasis();
    // The store chosen (code 15): the products that have a batch in it.
    void fillProductsOfStore();
};

// Shows the report parameter dialog under window code `code` with `title` over the active window, after
// `prepare` has set it up; on OK `read` takes the answers from the dialog (the program state holds them
// too). True when the user pressed OK.
bool AskReportParameters(int code, const QString& title, const std::function<void(ReportParameterDialog&)>& prepare,
                         const std::function<void(ReportParameterDialog&)>& read = {});

// The period of a report (the current month up to today preset): false when cancelled. `chapter`, when
// given, is the manual's chapter the dialog's "Помощь" and F1 open.
bool AskReportPeriod(const QString& title, QDate& from, QDate& to, const QString& chapter = {});
