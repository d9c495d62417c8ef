#pragma once
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The option dialog: a list of entries to tick or to choose from, in one of three modes chosen by the
// program-wide `dialogMode` before the dialog is shown:
//   3  (DialogModeColumnChooser)    the columns of a list print, ticked per window code and kept in the
//                                   per-user settings ("User", "Spr<code>") as one "0"/"1"/"2" a column;
//   4  (DialogModeSampleData)       check boxes "Заполнить справочники демо-данными:";
//   55 (DialogModeRecipeCollection) one kindergarten and one school recipe collection, chosen as option
//                                   buttons and written to the organisation row (INF.vidsbornik,
//                                   nazvSbornik, vidsbornikSCH, nazvSbornikSCH); each list ends with the
//                                   option that the organisation has no such part (at least one part
//                                   must be kept; a list without collections offers only that).
// The caller fills the lists with `univers` (modes 3 and 4) or `universDSSCH` (mode 55), shows the
// dialog with exec() and reads `dialogResult`: true after OK, false after Отмена or the close box.
class OptionListDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogModeColumnChooser = 3;
    static constexpr int DialogModeSampleData = 4;
    static constexpr int DialogModeRecipeCollection = 55;

    explicit OptionListDialog(QWidget* parent = nullptr);
    ~OptionListDialog() override;

    // Modes 3 and 4: entries 1 .. (last − 1 − minus) of `sc` are offered; the entry at the 1-based
    // position `nper` may itself be a list of captions, offered member by member when `rper`, else as
    // `naim`. `sC1` is taken in parallel (not shown). `settingKey` names the stored choice.
    void univers(const QVariantList& sc, const QVariantList& sC1, const QString& settingKey, int nper, const QString& naim,
                 int minus, bool rper);
    // Mode 55: the kindergarten and the school collection names, whole.
    void universDSSCH(const QStringList& kindergarten, const QStringList& school, const QString& settingKey);

    // The handlers, callable as clicks.
    void turnFirstPage(int index);
    void turnSecondPage(int index);
    void keepChoice();
    void cancel();
    void openHelp();

    QGroupBox* firstFrame = nullptr;
    QGroupBox* secondFrame = nullptr;
    QList<QCheckBox*> columnChecks;
    QList<QRadioButton*> firstOptions;
    QList<QRadioButton*> secondOptions;
    // Mode 55: "the organisation has no kindergarten" and "... no school", below each list.
    QRadioButton* PartNotHeld[2] = {nullptr, nullptr};
    QPushButton* firstPageButtons[2] = {nullptr, nullptr};
    QPushButton* secondPageButtons[2] = {nullptr, nullptr};
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* helpButton = nullptr;

    int pageIndex() const { return m_pageIndex; }
    // The choice string of modes 3 and 4 as it stands in the boxes.
    QString choiceString() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void loadOptions();
    void fitToMode();
    void loadOptions(QList<QRadioButton*>& buttons, QGroupBox* frame, const QStringList& captions, int pick);
    void loadCheckBoxes();
    void showOptionPage(QList<QRadioButton*>& buttons, int count);
    void placeCheckBoxes(int first);
    void writeCollectionChoice(const QList<QRadioButton*>& buttons, bool partHeld, const char* indexField, const char* nameField);
    void clearControls();

    int m_mode = 0;
    QStringList m_entryCaptions;
    QStringList m_secondEntryCaptions;
    QString m_settingKey;
    int m_pageIndex = 0;
    int m_entryCount = 0;
    int m_secondEntryCount = 0;
    bool m_loaded = false;
};
