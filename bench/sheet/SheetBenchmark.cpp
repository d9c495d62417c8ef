// The spreadsheet layer against writing the same workbook by hand, in one run:
//  - Layer: a form template opened, 200 lines of 25 cells written the way the print forms write
//    them (a row inserted per line, texts, numbers, a merged pair, a local-language SUM per line),
//    the table framed, and the workbook saved;
//  - Raw: the same cells, merges and formulas written as sheet XML with pugixml and zipped with libzip
//    beside the template's other parts.
// Before timing both workbooks are read back and checked to hold the same cells. The two take turns,
// workbook against workbook in CPU time (support/TurnTiming.h), target: within 3, and the layer's
// workbook under 300 ms. Beside the steady figure, the first workbook a process writes: each side's in
// a process of its own started afresh, as a new run of the program starts, so that nothing the first
// workbook leaves behind (the library's lazily made tables, the memory the process has taken, the code
// it has touched) serves it. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "platform/sheet/SelectionBorders.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/zip/ZipArchive.h"
#include "support/RatioBenchmark.h"
#include "support/TurnTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 200;
constexpr int kColumns = 25;
constexpr int kFirstRow = 7;

QString g_folder;
// Set in a process that writes one workbook for its parent: the template the parent made.
QString g_template;

// A form template: a caption merged over the table, column headings, the totals row under them.
const QString& templatePath()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    if (!g_template.isEmpty())
        return path = g_template;
    path = QDir(g_folder).filePath(QStringLiteral("template.xlsx"));
    Workbook book;
    Worksheet* s = book.activeSheet();
    s->setText(1, 1, QStringLiteral("Меню-требование на выдачу продуктов питания"));
    s->merge({1, 1, 1, kColumns});
    s->setFontSize({1, 1, 1, 1}, QStringLiteral("14"));
    for (int c = 1; c <= kColumns; ++c) {
        s->setText(5, c, QStringLiteral("Графа %1").arg(c));
        s->setNumber(6, c, c);
    }
    s->setText(kFirstRow, 1, QStringLiteral("Итого"));
    s->setColumnWidth(2, 2, 30);
    book.save(path);
    return path;
}

QString productName(int line)
{
    return QStringLiteral("Продукт № %1").arg(line + 1);
}

void writeLayer(const QString& out)
{
    {
        auto book = Workbook::open(templatePath());
        Worksheet* s = book->activeSheet();
        for (int i = 0; i < kLines; ++i) {
            const int r = kFirstRow + i;
            s->insertRow(r);
            s->setNumber(r, 1, i + 1);
            s->setText(r, 2, productName(i));
            s->setText(r, 3, QStringLiteral("кг"));
            for (int c = 4; c < kColumns; ++c)
                s->setNumber(r, c, (i + 1) * 0.125 * c);
            s->merge({r, 2, r, 3});
            s->setFormulaLocal(r, kColumns, QStringLiteral("=сумм(R%1C4:R%1C%2)").arg(r).arg(kColumns - 1));
        }
        s->select({kFirstRow, 1, kFirstRow + kLines - 1, kColumns});
        SetExcelSelectionBorders(*book, 0);
        book->save(out);
    }
}

struct RawPart {
    std::string name;
    QByteArray data;
};

struct StringWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
};

std::string columnName(int c)
{
    std::string s;
    while (c > 0) {
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return s;
}

void writeRaw(const QList<ZipEntry>& parts, const QString& out)
{
    {
        pugi::xml_document doc;
        pugi::xml_node ws = doc.append_child("worksheet");
        ws.append_attribute("xmlns").set_value("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
        pugi::xml_node data = ws.append_child("sheetData");
        char buf[64];
        for (int i = 0; i < kLines; ++i) {
            const int r = kFirstRow + i;
            pugi::xml_node row = data.append_child("row");
            row.append_attribute("r").set_value(r);
            auto cell = [&](int c) {
                pugi::xml_node n = row.append_child("c");
                std::snprintf(buf, sizeof buf, "%s%d", columnName(c).c_str(), r);
                n.append_attribute("r").set_value(buf);
                return n;
            };
            cell(1).append_child("v").text().set(i + 1);
            pugi::xml_node name = cell(2);
            name.append_attribute("t").set_value("inlineStr");
            name.append_child("is").append_child("t").text().set(productName(i).toUtf8().constData());
            // The unit's cell is merged into the name's, which keeps the only value.
            cell(3);
            double sum = 0;
            for (int c = 4; c < kColumns; ++c) {
                const double v = (i + 1) * 0.125 * c;
                sum += v;
                cell(c).append_child("v").text().set(v);
            }
            pugi::xml_node f = cell(kColumns);
            std::snprintf(buf, sizeof buf, "SUM($D$%d:$%s$%d)", r, columnName(kColumns - 1).c_str(), r);
            f.append_child("f").text().set(buf);
            f.append_child("v").text().set(sum);
        }
        pugi::xml_node merges = ws.append_child("mergeCells");
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(buf, sizeof buf, "B%d:C%d", kFirstRow + i, kFirstRow + i);
            merges.append_child("mergeCell").append_attribute("ref").set_value(buf);
        }
        StringWriter w;
        doc.save(w, "", pugi::format_raw);
        int code = 0;
        zip_t* z = zip_open(out.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (const ZipEntry& e : parts) {
            const QByteArray& bytes = e.name == QLatin1String("xl/worksheets/sheet1.xml") ? w.out : e.data;
            zip_source_t* src = zip_source_buffer(z, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
            zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        }
        zip_close(z);
    }
}

// Both files read back: the same texts and numbers in every cell of the lines.
bool sameCells()
{
    const QString layerPath = QDir(g_folder).filePath(QStringLiteral("check-layer.xlsx"));
    const QString rawPath = QDir(g_folder).filePath(QStringLiteral("check-raw.xlsx"));
    writeLayer(layerPath);
    writeRaw(*ZipArchive::readAll(templatePath()), rawPath);
    auto layer = WorkbookReader::open(layerPath), raw = WorkbookReader::open(rawPath);
    if (!layer || !raw)
        return bench::Agree("Sheet", false, "a workbook does not read");
    int cells = 0;
    bool same = true;
    for (int r = kFirstRow; r < kFirstRow + kLines && same; ++r)
        for (int c = 1; c < kColumns && same; ++c, ++cells)
            same = layer->value(r, c).toText() == raw->value(r, c).toText() && (c == 3 || !raw->value(r, c).toText().isEmpty());
    if (!same)
        std::fprintf(stderr, "cell %d of the lines differs\n", cells);
    return bench::Agree("Sheet", same, std::to_string(cells) + " cells");
}

// The first workbook of a process: this program started again to write one workbook of `side` ("layer"
// or "raw") and nothing else. It starts as every benchmark does, and prints the CPU time of the workbook.
constexpr const char* FirstSheetFlag = "--first-sheet";

bool g_firstSheetWritten = false;

void writeFirstSheet(const QString& side, const QString& out)
{
    std::optional<QList<ZipEntry>> parts;
    if (side == QLatin1String("raw"))
        parts = ZipArchive::readAll(templatePath());
    bench::Stopwatch watch(bench::Clock::Cpu);
    watch.start();
    if (parts)
        writeRaw(*parts, out);
    else
        writeLayer(out);
    watch.stop();
    std::printf("%s %.6f\n", FirstSheetFlag, watch.milliseconds());
    g_firstSheetWritten = QFileInfo(out).size() > 0;
}

// Runs the program anew for the first workbook of `side`; the CPU milliseconds it took, or a negative
// number when the process did not write it.
double firstSheetInNewProcess(const char* side)
{
    const QString out = QDir(g_folder).filePath(QStringLiteral("first-%1.xlsx").arg(QLatin1String(side)));
    QFile::remove(out);
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  {QLatin1String(FirstSheetFlag), QLatin1String(side), templatePath(), out});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (line.startsWith(FirstSheetFlag))
            return line.mid(qsizetype(std::strlen(FirstSheetFlag))).trimmed().toDouble();
    return -1;
}

// A workbook is some tens of milliseconds: a run writes a few, for the clock.
constexpr int PerRun = 3;
constexpr int Runs = 15;
constexpr int Openings = 11;
constexpr double Goal = 3;
constexpr double FirstGoal = 3;
constexpr double LayerLimitMs = 300;

bool sheetInTurn()
{
    const QString layerOut = QDir(g_folder).filePath(QStringLiteral("layer.xlsx"));
    const QString rawOut = QDir(g_folder).filePath(QStringLiteral("raw.xlsx"));
    const auto parts = ZipArchive::readAll(templatePath());
    const bench::TurnSide layer{"Sheet_Layer", [&](bench::Stopwatch& w) {
                                    w.start();
                                    for (int i = 0; i < PerRun; ++i)
                                        writeLayer(layerOut);
                                    w.stop();
                                },
                                {}};
    const bench::TurnSide raw{"Sheet_Raw", [&](bench::Stopwatch& w) {
                                  w.start();
                                  for (int i = 0; i < PerRun; ++i)
                                      writeRaw(*parts, rawOut);
                                  w.stop();
                              },
                              {}};
    // The first workbooks, each in a new process, in turn as the steady runs are.
    std::vector<double> layerFirsts, rawFirsts;
    bool started = true;
    for (int round = 0; round < Openings; ++round) {
        const auto one = [&](const char* side, std::vector<double>& firsts) {
            const double ms = firstSheetInNewProcess(side);
            started = ms > 0 && started;
            firsts.push_back(ms);
        };
        if (round % 2 == 0) {
            one("layer", layerFirsts);
            one("raw", rawFirsts);
        } else {
            one("raw", rawFirsts);
            one("layer", layerFirsts);
        }
    }
    auto [layerTimes, rawTimes] = bench::TimeInTurn(layer, raw, Runs);
    layerTimes.firsts = layerFirsts;
    rawTimes.firsts = rawFirsts;
    if (!started)
        std::printf("%-16s a first workbook in a new process FAILED\n", "Sheet");
    const bool met = bench::PrintGrowth("Sheet", layerTimes, rawTimes, Goal, (std::to_string(PerRun) + " workbooks").c_str(), FirstGoal);
    const double layerMs = layerTimes.median() / PerRun;
    const bool withinLimit = layerMs <= LayerLimitMs && bench::Median(layerFirsts) <= LayerLimitMs;
    std::printf("%-16s the layer's workbook %.1f ms in CPU time (median of %zu runs), its first in a new process %.1f ms (median), goal %.0f ms "
                "for each %s\n",
                "Sheet", layerMs, layerTimes.runs.size(), bench::Median(layerFirsts), LayerLimitMs, bench::Verdict(withinLimit));
    return met && withinLimit && started;
}

// The data made in the run's folder and both sides checked to agree.
bool prepare(const QString& path)
{
    g_folder = QFileInfo(path).absolutePath();
    return sameCells();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], FirstSheetFlag) == 0) {
        const QString side = QString::fromLocal8Bit(argv[2]), out = QString::fromLocal8Bit(argv[4]);
        g_template = QString::fromLocal8Bit(argv[3]);
        argc = 1;
        bench::RunBenchmarkProgram(argc, argv, {[](const QString&) { return true; }, [&] {
                                                    writeFirstSheet(side, out);
                                                    return bench::Outcome::GoalsMet;
                                                },
                                                {}});
        return g_firstSheetWritten ? 0 : 1;
    }
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return sheetInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       {}});
}
