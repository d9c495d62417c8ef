#include "platform/sheet/WorkbookReader.h"
#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace {

class XlsxReader : public WorkbookReader {
public:
    explicit XlsxReader(std::unique_ptr<Workbook> book) : m_book(std::move(book)), m_current(m_book->activeSheetIndex()) {}
    QStringList sheetNames() const override { return m_book->sheetNames(); }
    int savedActiveSheet() const override { return m_book->activeSheetIndex(); }
    bool selectSheet(int index) override
    {
        if (!m_book->sheet(index))
            return false;
        m_current = index;
        return true;
    }
    int currentSheet() const override { return m_current; }
    std::pair<int, int> lastUsedCell() const override { return m_book->sheet(m_current)->lastUsedCell(); }
    CellValue value(int row, int col) const override { return m_book->sheet(m_current)->value(row, col); }

private:
    std::unique_ptr<Workbook> m_book;
    int m_current;
};

class XlsReader : public WorkbookReader {
public:
    ~XlsReader() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    bool open(const QString& path, QString* error)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            if (error)
                *error = QStringLiteral("файл повреждён или не является книгой Excel");
            return false;
        }
        unsigned int password = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
            if (error)
                *error = QStringLiteral("книга защищена паролем");
            return false;
        }
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
            m_names.append(name ? QString::fromUtf8(name) : QString());
        }
        if (m_names.isEmpty()) {
            if (error)
                *error = QStringLiteral("в книге нет листов");
            return false;
        }
        return selectSheet(0);
    }

    QStringList sheetNames() const override { return m_names; }
    int savedActiveSheet() const override { return 0; }
    bool selectSheet(int index) override
    {
        if (index < 0 || index >= m_names.size()
            || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK)
            return false;
        m_current = index;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK)
            rows = cols = 0;
        m_rows = static_cast<int>(rows);
        m_cols = cols;
        return true;
    }
    int currentSheet() const override { return m_current; }
    std::pair<int, int> lastUsedCell() const override
    {
        return m_rows > 0 && m_cols > 0 ? std::make_pair(m_rows, m_cols) : std::make_pair(0, 0);
    }
    CellValue value(int row, int col) const override
    {
        if (row < 1 || col < 1 || row > m_rows || col > m_cols)
            return {};
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, static_cast<unsigned int>(row - 1), static_cast<unsigned short>(col - 1), &v) != FREEXL_OK)
            return {};
        switch (v.type) {
        case FREEXL_CELL_INT: return CellValue::fromNumber(v.value.int_value);
        case FREEXL_CELL_DOUBLE: return CellValue::fromNumber(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return CellValue::fromText(QString::fromUtf8(v.value.text_value));
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: return dateValue(QString::fromLatin1(v.value.text_value), v.type);
        default: return {};
        }
    }

private:
    static CellValue dateValue(const QString& text, unsigned char type)
    {
        CellValue out;
        if (type == FREEXL_CELL_TIME) {
            const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
            out = CellValue::fromNumber(t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0);
        } else {
            const QDateTime dt = type == FREEXL_CELL_DATE
                ? QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0))
                : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                return CellValue::fromText(text);
            out = CellValue::fromNumber(dateToSerial(dt.date().year(), dt.date().month(), dt.date().day(),
                                                     dt.time().hour(), dt.time().minute(), dt.time().second()));
        }
        out.isDate = true;
        return out;
    }

    const void* m_handle = nullptr;
    QStringList m_names;
    int m_current = 0;
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace

std::unique_ptr<WorkbookReader> WorkbookReader::open(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Файл «%1» не найден или не открывается.").arg(path);
        return nullptr;
    }
    const QByteArray head = f.read(8);
    f.close();
    QString why;
    if (head.startsWith("PK")) {
        if (auto book = Workbook::open(path, &why))
            return std::make_unique<XlsxReader>(std::move(book));
        if (error)
            *error = why;
        return nullptr;
    }
    if (head.startsWith("\xD0\xCF\x11\xE0")) {
        auto reader = std::make_unique<XlsReader>();
        if (reader->open(path, &why))
            return reader;
        if (error)
            *error = QStringLiteral("Файл «%1» не прочитан: %2.").arg(path, why);
        return nullptr;
    }
    if (error)
        *error = QStringLiteral("Файл «%1» не является книгой Excel (.xlsx или .xls).").arg(path);
    return nullptr;
}
