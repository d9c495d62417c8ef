#include "platform/sheet/WorkbookReader.h"
#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// An .xls workbook is read by libfreexl in a child process that lives only for the reading, with a
// limit on its time and memory: a malformed file that makes the library read or write out of bounds
// can end that process, never corrupt this one. The child hands back every sheet's name, size and
// non-empty cells through a pipe; this process checks every length it is given before it believes it.
namespace xls {

constexpr int kMaxRows = 65536;           // the largest sheet an .xls holds
constexpr int kMaxCols = 256;
constexpr int kSeconds = 20;              // the child's time, its processor time included
constexpr rlim_t kMemory = 1024ull << 20; // the child's address space
constexpr qsizetype kMaxAnswer = 256ll << 20;
constexpr quint64 kMaxCells = 4000000;     // far more than an import takes
constexpr quint64 kMaxPlaces = 64ull * kMaxRows * kMaxCols / 4;   // sixteen full sheets

enum Status : quint32 { Read = 0, NotABook = 1, Password = 2, NoSheets = 3, TooManyCells = 4 };
enum Kind : quint8 { Number = 1, Text = 2, DateText = 3 };

struct Sheet {
    QString name;
    int rows = 0;
    int cols = 0;
    QHash<quint32, CellValue> cells;   // (row - 1) * kMaxCols + (col - 1)
};

class Writer {
public:
    void u8(quint8 v) { m_data.append(char(v)); }
    void u32(quint32 v) { m_data.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void f64(double v) { m_data.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void bytes(const char* text)
    {
        const quint32 n = text ? quint32(std::strlen(text)) : 0;
        u32(n);
        m_data.append(text, n);
    }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// The child's work: everything of the workbook the import can read, in the pipe's format.
QByteArray readInChild(const QByteArray& path)
{
    Writer w;
    const void* handle = nullptr;
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        w.u32(NotABook);
        return w.data();
    }
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        w.u32(Password);
        return w.data();
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    if (count == 0) {
        w.u32(NoSheets);
        return w.data();
    }
    w.u32(Read);
    quint64 cells = 0;
    quint64 places = 0;
    count = std::min(count, 65535u);
    w.u32(count);
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        w.bytes(name);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
            rows = cols = 0;
        rows = std::min<unsigned int>(rows, kMaxRows);
        cols = std::min<unsigned short>(cols, kMaxCols);
        // Every place a sheet claims is looked at: sheets that claim more than any import reads are refused.
        places += quint64(rows) * cols;
        if (places > kMaxPlaces) {
            Writer refusal;
            refusal.u32(TooManyCells);
            return refusal.data();
        }
        w.u32(rows);
        w.u32(cols);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                    continue;
                if (++cells > kMaxCells) {
                    Writer refusal;
                    refusal.u32(TooManyCells);
                    return refusal.data();
                }
                switch (v.type) {
                case FREEXL_CELL_INT: w.u32(r); w.u32(c); w.u8(Number); w.f64(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: w.u32(r); w.u32(c); w.u8(Number); w.f64(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: w.u32(r); w.u32(c); w.u8(Text); w.bytes(v.value.text_value); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: w.u32(r); w.u32(c); w.u8(DateText); w.u8(v.type); w.bytes(v.value.text_value); break;
                default: break;
                }
            }
        }
        w.u32(0xffffffffu);   // the end of the sheet's cells
    }
    freexl_close(handle);
    return w.data();
}

[[noreturn]] void childMain(const QByteArray& path, int out)
{
    // A runaway reading ends here: processor time, wall time and (without the address sanitizer, whose
    // shadow memory is larger than any limit) memory are bounded.
    struct rlimit cpu {kSeconds, kSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
    struct rlimit memory {kMemory, kMemory};
    setrlimit(RLIMIT_AS, &memory);
#endif
    struct rlimit core {0, 0};
    setrlimit(RLIMIT_CORE, &core);
    alarm(kSeconds);
    const QByteArray answer = readInChild(path);
    const char* p = answer.constData();
    qsizetype left = answer.size();
    while (left > 0) {
        const ssize_t n = ::write(out, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(3);
        p += n;
        left -= n;
    }
    ::_exit(0);
}

// Runs the child on `path` and gives what it wrote, or nothing with the reason when it did not finish.
std::optional<QByteArray> runChild(const QString& path, QString* why)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *why = QStringLiteral("не удалось запустить чтение книги");
        return std::nullopt;
    }
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        *why = QStringLiteral("не удалось запустить чтение книги");
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        childMain(native, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    bool cut = false;
    char buffer[65536];
    for (;;) {
        const qint64 left = (kSeconds + 5) * 1000 - clock.elapsed();
        if (left <= 0) {
            cut = true;
            break;
        }
        struct pollfd fd {pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            cut = true;
            break;
        }
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, n);
        if (answer.size() > kMaxAnswer) {
            cut = true;
            break;
        }
    }
    ::close(pipeEnds[0]);
    if (cut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (cut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = cut || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGALRM))
                   ? QStringLiteral("чтение книги не закончилось за %1 с; файл, вероятно, поврежден").arg(kSeconds)
                   : QStringLiteral("файл повреждён или не является книгой Excel");
        return std::nullopt;
    }
    return answer;
}

// Reads the child's answer, every length checked against what is left.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}
    bool u8(quint8& v) { return take(&v, sizeof v); }
    bool u32(quint32& v) { return take(&v, sizeof v); }
    bool f64(double& v) { return take(&v, sizeof v); }
    bool bytes(QByteArray& v)
    {
        quint32 n = 0;
        if (!u32(n) || n > quint64(m_data.size() - m_at))
            return false;
        v = m_data.mid(m_at, n);
        m_at += n;
        return true;
    }
    bool atEnd() const { return m_at == m_data.size(); }

private:
    bool take(void* to, size_t n)
    {
        if (quint64(m_data.size() - m_at) < n)
            return false;
        std::memcpy(to, m_data.constData() + m_at, n);
        m_at += qsizetype(n);
        return true;
    }
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

} // namespace xls

class XlsReader : public WorkbookReader {
public:
    bool open(const QString& path, QString* error)
    {
        const std::optional<QByteArray> answer = xls::runChild(path, error);
        if (!answer)
            return false;
        xls::Reader in(*answer);
        quint32 status = 0;
        if (!in.u32(status))
            return damaged(error);
        if (status == xls::NotABook) {
            *error = QStringLiteral("файл повреждён или не является книгой Excel");
            return false;
        }
        if (status == xls::Password) {
            *error = QStringLiteral("книга защищена паролем");
            return false;
        }
        if (status == xls::TooManyCells) {
            *error = QStringLiteral("листы книги слишком велики для загрузки (больше %1 заполненных ячеек или больше 16 "
                                    "полных листов)")
                         .arg(xls::kMaxCells);
            return false;
        }
        if (status == xls::NoSheets) {
            *error = QStringLiteral("в книге нет листов");
            return false;
        }
        quint32 count = 0;
        if (status != xls::Read || !in.u32(count) || count == 0)
            return damaged(error);
        for (quint32 i = 0; i < count; ++i) {
            xls::Sheet sheet;
            QByteArray name;
            quint32 rows = 0, cols = 0;
            if (!in.bytes(name) || !in.u32(rows) || !in.u32(cols) || rows > quint32(xls::kMaxRows) || cols > quint32(xls::kMaxCols))
                return damaged(error);
            sheet.name = QString::fromUtf8(name);
            sheet.rows = int(rows);
            sheet.cols = int(cols);
            for (;;) {
                quint32 row = 0, col = 0;
                quint8 kind = 0;
                if (!in.u32(row))
                    return damaged(error);
                if (row == 0xffffffffu)
                    break;
                if (!in.u32(col) || !in.u8(kind) || row >= rows || col >= cols)
                    return damaged(error);
                CellValue value;
                if (kind == xls::Number) {
                    double number = 0;
                    if (!in.f64(number))
                        return damaged(error);
                    value = CellValue::fromNumber(number);
                } else if (kind == xls::Text) {
                    QByteArray text;
                    if (!in.bytes(text))
                        return damaged(error);
                    value = CellValue::fromText(QString::fromUtf8(text));
                } else if (kind == xls::DateText) {
                    quint8 type = 0;
                    QByteArray text;
                    if (!in.u8(type) || !in.bytes(text))
                        return damaged(error);
                    value = dateValue(QString::fromLatin1(text), type);
                } else {
                    return damaged(error);
                }
                sheet.cells.insert(row * quint32(xls::kMaxCols) + col, value);
            }
            m_sheets.push_back(std::move(sheet));
        }
        if (!in.atEnd())
            return damaged(error);
        return selectSheet(0);
    }

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const xls::Sheet& sheet : m_sheets)
            names << sheet.name;
        return names;
    }
    int savedActiveSheet() const override { return 0; }
    bool selectSheet(int index) override
    {
        if (index < 0 || index >= int(m_sheets.size()))
            return false;
        m_current = index;
        return true;
    }
    int currentSheet() const override { return m_current; }
    std::pair<int, int> lastUsedCell() const override
    {
        const xls::Sheet& sheet = m_sheets[size_t(m_current)];
        return sheet.rows > 0 && sheet.cols > 0 ? std::make_pair(sheet.rows, sheet.cols) : std::make_pair(0, 0);
    }
    CellValue value(int row, int col) const override
    {
        const xls::Sheet& sheet = m_sheets[size_t(m_current)];
        if (row < 1 || col < 1 || row > sheet.rows || col > sheet.cols)
            return {};
        return sheet.cells.value(quint32(row - 1) * quint32(xls::kMaxCols) + quint32(col - 1));
    }

private:
    static bool damaged(QString* error)
    {
        *error = QStringLiteral("файл повреждён или не является книгой Excel");
        return false;
    }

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

    std::vector<xls::Sheet> m_sheets;
    int m_current = 0;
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
