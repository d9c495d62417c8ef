#pragma once
#include "logic/lists/ListWindow.h"
#include "platform/controls/ListViewControl.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>

// A list window without a database behind it: two lists whose rows the test writes (the id in the last
// column), one filter value, and a record of what the commands asked of it. `reload` runs on ref().
class FakeListWindow : public ListWindow {
public:
    explicit FakeListWindow(int code, int columns = 3) : m_code(code)
    {
        for (ListViewControl* lv : {&m_master, &m_detail}) {
            for (int c = 0; c < columns; ++c)
                lv->addColumn(QStringLiteral("c%1").arg(c + 1));
            lv->setMultiSelect(true);
        }
    }
    // Adds a row with the texts of its first columns and the id in the last one.
    static int addRow(ListViewControl& lv, const QStringList& texts, long long id)
    {
        const int row = lv.addRow(QString(), texts.value(0));
        for (int c = 1; c < texts.size(); ++c)
            lv.setText(row, c + 1, texts[c]);
        lv.setText(row, lv.columnCount(), id ? QString::number(id) : QString());
        return row;
    }
    static void choose(ListViewControl& lv, QList<int> rows)
    {
        lv.clearSelection();
        for (int r : rows)
            lv.setRowSelected(r, true);
        if (!rows.isEmpty())
            lv.setCurrentRow(rows.first());
    }

    QWidget* widget() override { return &m_widget; }
    int ownWindowCode() const override { return m_code; }
    ListViewControl& masterList() override { return m_master; }
    ListViewControl& detailList() override { return m_detail; }
    Which commandList() const override { return m_detailCommands ? Which::Detail : Which::Master; }
    QList<long long> selectedIds(Which which) const override
    {
        const ListViewControl& lv = which == Which::Master ? m_master : m_detail;
        QList<long long> ids;
        for (int r : lv.selectedRows())
            ids << lv.text(r, lv.columnCount()).toLongLong();
        return ids;
    }
    long long selectedId(Which which) const override
    {
        const ListViewControl& lv = which == Which::Master ? m_master : m_detail;
        const int r = lv.currentRow();
        return r > 0 ? lv.text(r, lv.columnCount()).toLongLong() : 0;
    }
    bool selectRowById(long long id) override
    {
        log << QStringLiteral("select %1").arg(id);
        for (int r = 1; r <= m_master.rowCount(); ++r)
            if (m_master.text(r, m_master.columnCount()).toLongLong() == id) {
                choose(m_master, {r});
                return true;
            }
        return false;
    }
    RowKind detailRowKind(int) const override { return RowKind::Record; }
    std::optional<int> filterKey(int index) const override
    {
        auto it = filters.find(index);
        return it == filters.end() ? std::nullopt : std::optional<int>(it->second);
    }
    bool chooseFilterKey(int index, int key) override
    {
        filters[index] = key;
        log << QStringLiteral("filter %1").arg(key);
        return true;
    }
    int filterCount(int index) const override
    {
        auto it = filterCounts.find(index);
        return it == filterCounts.end() ? ListWindow::filterCount(index) : it->second;
    }
    int filterIndex(int index) const override { return filterKey(index) ? 0 : -1; }
    QString filterText(int index) const override
    {
        auto it = filterTexts.find(index);
        return it == filterTexts.end() ? QString() : it->second;
    }
    QDate periodStart() const override { return period.first; }
    QDate periodEnd() const override { return period.second; }
    int masterSortColumn() const override { return 1; }
    bool masterSortDescending() const override { return false; }
    void FillDetailList() override { log << QStringLiteral("detail"); }
    bool ref() override
    {
        log << QStringLiteral("ref");
        if (reload)
            reload(*this);
        return true;
    }

    std::map<int, int> filters;
    std::map<int, int> filterCounts;     // items a filter holds, when not just its choice
    std::map<int, QString> filterTexts;
    std::pair<QDate, QDate> period;
    QStringList log;
    std::function<void(FakeListWindow&)> reload;
    bool m_detailCommands = false;

private:
    int m_code;
    QWidget m_widget;
    ListViewControl m_master{&m_widget};
    ListViewControl m_detail{&m_widget};
};
