#pragma once
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QDateEdit;
class QPushButton;

// "Параметры экспорта в 1С": the period and the kinds of store documents of an export, kept per user
// between runs. OK stores them and sets the shared dialog result; "Отмена" stores nothing.
class Export1cDialog : public QDialog {
    Q_OBJECT
public:
    explicit Export1cDialog(QWidget* parent = nullptr);

    QDateEdit& periodStart() { return *m_start; }
    QDateEdit& periodEnd() { return *m_end; }
    // The boxes "Приход", "Расход", "Списание", "Заказ", "Меню-требование", "Остатки на начало периода".
    QCheckBox& kind(int index) { return *m_kinds[size_t(index)]; }
    QPushButton& okButton() { return *m_ok; }
    QPushButton& cancelButton() { return *m_cancel; }

    void Ok();

private:
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    std::array<QCheckBox*, 6> m_kinds{};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
