#include "MenuSolver.h"

#include "ReferenceTable.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <glpk.h>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

QList<StayMenu> StayMenus(const QString& dataFolder)
{
    QList<StayMenu> stays;
    const Table table(dataFolder, QStringLiteral("menus/stays.tsv"));
    for (int i = 0; i < table.size(); ++i) {
        StayMenu stay{table.text(i, QStringLiteral("part")), table.text(i, QStringLiteral("key")), table.number(i, QStringLiteral("share")),
                      table.text(i, QStringLiteral("meals")).split(QLatin1Char(',')), {}};
        for (const QString& merge : table.text(i, QStringLiteral("merged")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            stay.mergedInto.insert(merge.section(QLatin1Char('>'), 0, 0), merge.section(QLatin1Char('>'), 1));
        stays.append(stay);
    }
    return stays;
}

QList<CycleMenuLine> CycleMenuLines(const QString& dataFolder, const QString& part, const StayMenu* stay, bool chosen)
{
    QList<CycleMenuLine> lines;
    if (stay && chosen) {
        const Table menu(dataFolder, QStringLiteral("menus/stay_menus.tsv"));
        for (int i = 0; i < menu.size(); ++i)
            if (menu.text(i, QStringLiteral("stay")) == stay->key) {
                lines.append({menu.text(i, QStringLiteral("season")), menu.text(i, QStringLiteral("day")), menu.text(i, QStringLiteral("meal")),
                              menu.text(i, QStringLiteral("card"))});
                if (!stay->meals.contains(lines.back().meal))
                    fail(QStringLiteral("stay_menus.tsv, строка %1: режим «%2» не подает «%3»").arg(i + 2).arg(stay->key, lines.back().meal));
            }
        if (!lines.isEmpty())
            return lines;
    }
    const Table menus(dataFolder, QStringLiteral("menus/menus.tsv"));
    for (int i = 0; i < menus.size(); ++i) {
        if (menus.text(i, QStringLiteral("part")) != part)
            continue;
        CycleMenuLine line{menus.text(i, QStringLiteral("season")), menus.text(i, QStringLiteral("day")), menus.text(i, QStringLiteral("meal")),
                           menus.text(i, QStringLiteral("card"))};
        if (stay) {
            line.meal = stay->mergedInto.value(line.meal, line.meal);
            if (!stay->meals.contains(line.meal))
                continue;
        }
        lines.append(line);
    }
    if (!stay)
        return lines;
    const Table added(dataFolder, QStringLiteral("menus/stay_dishes.tsv"));
    for (int i = 0; i < added.size(); ++i)
        if (added.text(i, QStringLiteral("stay")) == stay->key) {
            lines.append({added.text(i, QStringLiteral("season")), added.text(i, QStringLiteral("day")), added.text(i, QStringLiteral("meal")),
                          added.text(i, QStringLiteral("card"))});
            if (!stay->meals.contains(lines.back().meal))
                fail(QStringLiteral("stay_dishes.tsv, строка %1: режим «%2» не подает «%3»").arg(i + 2).arg(stay->key, lines.back().meal));
        }
    return lines;
}

QHash<QString, QList<double>> StayOutputs(const QString& dataFolder, const QString& stay)
{
    static const QStringList columns = {QStringLiteral("g_1_3"), QStringLiteral("g_3_7"), QStringLiteral("g_7_11"), QStringLiteral("g_12_18")};
    QHash<QString, QList<double>> outputs;
    const Table table(dataFolder, QStringLiteral("menus/stay_outputs.tsv"));
    for (int i = 0; i < table.size(); ++i) {
        if (table.text(i, QStringLiteral("stay")) != stay)
            continue;
        QList<double>& grams = outputs[table.text(i, QStringLiteral("number"))];
        for (const QString& column : columns)
            grams.append(table.number(i, column));
    }
    return outputs;
}

QList<StayGroupOutside> StayGroupsOutside(const QString& dataFolder)
{
    QList<StayGroupOutside> groups;
    const Table table(dataFolder, QStringLiteral("menus/stay_groups_outside.tsv"));
    for (int i = 0; i < table.size(); ++i) {
        groups.append({table.text(i, QStringLiteral("stay")), table.text(i, QStringLiteral("group")), table.text(i, QStringLiteral("reason")),
                       table.header().contains(QStringLiteral("season")) ? table.text(i, QStringLiteral("season")) : QString(),
                       table.header().contains(QStringLiteral("age")) ? table.text(i, QStringLiteral("age")) : QString()});
        if (groups.back().reason.isEmpty())
            fail(QStringLiteral("stay_groups_outside.tsv, строка %1: не названа причина").arg(i + 2));
    }
    return groups;
}

namespace {

const QString kKindergarten = QStringLiteral("Детский сад");
const QStringList kAgeColumns = {QStringLiteral("g_1_3"), QStringLiteral("g_3_7"), QStringLiteral("g_7_11"), QStringLiteral("g_12_18")};
// Stands in a solved reason for what the norms analysis shows of the other food groups, until the portions are solved.
const QString kGroupsOutsideToken = QStringLiteral("<groups outside>");
const QStringList kAgeNames = {QStringLiteral("1-3"), QStringLiteral("3-7"), QStringLiteral("7-11"), QStringLiteral("12-18")};
constexpr int kDays = 10;
// How far a solve may move the tables from where they stood when it began: each row's net within these
// shares of it, each output of a class the act gives no portion masses for within these; and how many
// turns (rows, then outputs) it takes.
constexpr double kNetLow = 2.0 / 3, kNetHigh = 1.5;
constexpr double kOutputLow = 0.6, kOutputHigh = 1.6;
constexpr int kTurns = 120;
// How long the choice of a stay's dishes searches, in seconds, before it takes the best it has found.
constexpr int kChoiceSeconds = 20;
// A solve anew takes more turns, each round of them bounded around where the last round ended.
constexpr int kTurnsAnew = 300, kRound = 20, kTurnsClose = 100;
// How far inside its range a solve holds the rows of a kind together, so that rounding keeps them in.
constexpr double kKindMargin = 0.03;
// The price of a unit of a figure held above its rule (act/nutrients_held.tsv) against that of a rule: it
// moves the figure towards its rule where every rule and every range lets it, never at the cost of one.
constexpr double kAimPrice = 10;
// The price of a gram of a full day's protein, per gram of the need, in the turns that seek the least protein
// the menus can hold while every rule and range is kept: far above what keeps a row near where it stood.
constexpr double kLeastProteinPrice = 1e3;
QList<int> agesOf(const QString& part) { return part == kKindergarten ? QList<int>{0, 1} : QList<int>{2, 3}; }

struct Product {
    double kcal = 0, protein = 0, fat = 0, carbohydrate = 0;
    QString normKey;
    bool wholeGrams = false;   // the program rounds its grams in a serving to whole grams (eggs)
    int decimals = 2;          // the decimals the program rounds its grams in a serving to
};

struct Row {
    QString ingredient;
    double gross = 0, net = 0;
    bool dish = false;
    int variable = -1;   // the net's column in the contents program
    double start = 0;    // the net the tables held when the solving began: the bounds are around it
    // A row of a diet's copy of a card: the base card's rows it is made from, each with the share of its net it takes.
    QList<QPair<int, double>> from;
};

struct Card {
    QString number, name, dishClass;
    QList<Row> rows;
    double output[4] = {0, 0, 0, 0};
    int outputVariable[4] = {-1, -1, -1, -1};
    double startOutput[4] = {0, 0, 0, 0};
    int base = -1;   // a diet's copy of a card (menus/diet_substitutes.tsv, made "base"): the card it is made from
};

struct DishClass {
    double kcalMin = 0, kcalMax = 0;
    double netMin = 0, netMax = 0;   // the rows' net grams together per 100 g of output
    bool hasMasses = false;
    double massMin[4] = {0, 0, 0, 0}, massMax[4] = {0, 0, 0, 0};
};

struct MenuLine {
    QString part, season, meal, card;
    int day = 0;   // the day's number in the cycle
};

// A linear expression over the program's columns plus a constant.
struct Linear {
    std::map<int, double> terms;
    double constant = 0;
    void add(const Linear& other, double scale)
    {
        for (const auto& [column, value] : other.terms)
            terms[column] += value * scale;
        constant += other.constant * scale;
    }
    double value(const std::vector<double>& columns) const
    {
        double v = constant;
        for (const auto& [column, coefficient] : terms)
            v += coefficient * columns[size_t(column)];
        return v;
    }
};

class LinearProgram {
public:
    LinearProgram() : m_problem(glp_create_prob()) { glp_set_obj_dir(m_problem, GLP_MIN); }
    ~LinearProgram() { glp_delete_prob(m_problem); }
    LinearProgram(const LinearProgram&) = delete;
    LinearProgram& operator=(const LinearProgram&) = delete;

    int column(double low, double high, double cost)
    {
        const int j = glp_add_cols(m_problem, 1);
        glp_set_col_bnds(m_problem, j, low == high ? GLP_FX : GLP_DB, low, high);
        glp_set_obj_coef(m_problem, j, cost);
        return j - 1;
    }
    // low <= e <= high; either bound may be infinite.
    void constrain(const Linear& e, double low, double high)
    {
        const int i = glp_add_rows(m_problem, 1);
        low -= e.constant;
        high -= e.constant;
        const bool hasLow = std::isfinite(low), hasHigh = std::isfinite(high);
        const int kind = hasLow && hasHigh ? (low == high ? GLP_FX : GLP_DB) : hasLow ? GLP_LO : hasHigh ? GLP_UP : GLP_FR;
        glp_set_row_bnds(m_problem, i, kind, hasLow ? low : 0, hasHigh ? high : 0);
        std::vector<int> index(1, 0);
        std::vector<double> value(1, 0.0);
        for (const auto& [column, coefficient] : e.terms) {
            if (coefficient == 0)
                continue;
            index.push_back(column + 1);
            value.push_back(coefficient);
        }
        glp_set_mat_row(m_problem, i, int(index.size()) - 1, index.data(), value.data());
    }
    // |e - target| as a column of the objective with the given cost per unit.
    void penalise(const Linear& e, double target, double cost)
    {
        const int over = column(0, 1e9, cost), under = column(0, 1e9, cost);
        Linear row = e;
        row.terms[over] -= 1;
        row.terms[under] += 1;
        constrain(row, target, target);
    }
    // The part of e outside [low, high], at `cost` per unit.
    void soften(const Linear& e, double low, double high, double cost)
    {
        const int over = column(0, 1e9, cost), under = column(0, 1e9, cost);
        Linear row = e;
        row.terms[over] -= 1;
        row.terms[under] += 1;
        constrain(row, low, high);
    }
    // Adds `cost` times e to the objective.
    void minimise(const Linear& e, double cost)
    {
        for (const auto& [column, coefficient] : e.terms)
            glp_set_obj_coef(m_problem, column + 1, glp_get_obj_coef(m_problem, column + 1) + coefficient * cost);
    }
    // The column takes whole values only.
    void integer(int column)
    {
        glp_set_col_kind(m_problem, column + 1, GLP_IV);
        m_integer = true;
    }
    bool solve(std::vector<double>& columns)
    {
        if (m_integer) {
            glp_iocp parameters;
            glp_init_iocp(&parameters);
            parameters.msg_lev = GLP_MSG_OFF;
            parameters.presolve = GLP_ON;
            // A choice to start from: the program solved with the whole columns held at it gives the search its first
            // solution, so that what it finds is never worse.
            std::vector<double> start;
            if (!m_start.empty()) {
                std::vector<std::tuple<int, int, double, double>> bounds;
                for (const auto& [column, value] : m_start) {
                    bounds.push_back({column, glp_get_col_type(m_problem, column + 1), glp_get_col_lb(m_problem, column + 1), glp_get_col_ub(m_problem, column + 1)});
                    glp_set_col_bnds(m_problem, column + 1, GLP_FX, value, value);
                }
                glp_smcp lpParameters;
                glp_init_smcp(&lpParameters);
                lpParameters.msg_lev = GLP_MSG_OFF;
                lpParameters.presolve = GLP_ON;
                if (glp_simplex(m_problem, &lpParameters) == 0 && glp_get_status(m_problem) == GLP_OPT) {
                    start.assign(size_t(glp_get_num_cols(m_problem)) + 1, 0.0);
                    for (int j = 1; j <= glp_get_num_cols(m_problem); ++j)
                        start[size_t(j)] = glp_get_col_prim(m_problem, j);
                    m_startObjective = glp_get_obj_val(m_problem);
                }
                for (const auto& [column, type, low, high] : bounds)
                    glp_set_col_bnds(m_problem, column + 1, type, low, high);
            }
            struct Start {
                std::vector<double>* values;
                bool given = false;
            } given{&start};
            if (!start.empty()) {
                parameters.cb_info = &given;
                parameters.cb_func = [](glp_tree* tree, void* info) {
                    auto* s = static_cast<Start*>(info);
                    if (glp_ios_reason(tree) == GLP_IHEUR && !s->given) {
                        s->given = true;
                        glp_ios_heur_sol(tree, s->values->data());
                    }
                };
            }
            // A time limit takes the best choice found by then.
            if (m_timeLimit > 0) {
                parameters.tm_lim = m_timeLimit;
                parameters.mip_gap = m_gap;
                parameters.fp_heur = GLP_ON;
                parameters.br_tech = GLP_BR_PCH;
                parameters.bt_tech = GLP_BT_BPH;
                parameters.mir_cuts = GLP_ON;
                parameters.gmi_cuts = GLP_ON;
            }
            const int status = glp_intopt(m_problem, &parameters);
            const int found = glp_mip_status(m_problem);
            if (!(status == 0 && found == GLP_OPT) && !(m_timeLimit > 0 && (status == 0 || status == GLP_ETMLIM) && (found == GLP_FEAS || found == GLP_OPT)))
                return false;
            columns.resize(size_t(glp_get_num_cols(m_problem)));
            for (int j = 0; j < int(columns.size()); ++j)
                columns[size_t(j)] = glp_mip_col_val(m_problem, j + 1);
            return true;
        }
        glp_smcp parameters;
        glp_init_smcp(&parameters);
        parameters.msg_lev = GLP_MSG_OFF;
        parameters.presolve = GLP_ON;
        if (glp_simplex(m_problem, &parameters) != 0 || glp_get_status(m_problem) != GLP_OPT)
            return false;
        columns.resize(size_t(glp_get_num_cols(m_problem)));
        for (int j = 0; j < int(columns.size()); ++j)
            columns[size_t(j)] = glp_get_col_prim(m_problem, j + 1);
        return true;
    }

    // Whole columns' values the search starts from.
    void start(int column, double value) { m_start.push_back({column, value}); }
    double startObjective() const { return m_startObjective; }
    double objective() const { return m_integer ? glp_mip_obj_val(m_problem) : glp_get_obj_val(m_problem); }
    // Stops a search for whole values after `milliseconds` with the best found, or once within `gap` of the best there is.
    void limit(int milliseconds, double gap)
    {
        m_timeLimit = milliseconds;
        m_gap = gap;
    }

private:
    glp_prob* m_problem;
    bool m_integer = false;
    int m_timeLimit = 0;
    std::vector<std::pair<int, double>> m_start;
    double m_startObjective = NAN;
    double m_gap = 0;
};

double round2(double v) { return std::round(v * 100) / 100; }

class ReferenceModel {
public:
    // A stay's model takes the stay's portions and named groups from its tables unless `anew`: then it starts
    // from the full day's portions with no group named.
    // `lines`, where given, are the stay's menu in place of its tables'.
    explicit ReferenceModel(const QString& folder, const std::optional<StayMenu>& stay = std::nullopt, bool anew = false,
                            const QList<CycleMenuLine>* lines = nullptr)
        : m_folder(folder), m_stay(stay), m_stayAnew(anew), m_stayLines(lines)
    {
        read();
    }
    const std::optional<StayMenu>& stay() const { return m_stay; }
    // The parts whose menus the model holds: a stay's own part, or both.
    QStringList parts() const { return m_stay ? QStringList{m_stay->part} : QStringList{kKindergarten, QStringLiteral("Школа")}; }

    // The rules the tables break; with `part`, those of the part's menus and of the cards they serve.
    QStringList faults(const QString& part = QString(), bool withDiets = true) const
    {
        QStringList list;
        QSet<QString> served;
        if (!part.isEmpty())
            for (const MenuLine& line : m_menus.value({part, QString()}))
                reachCard(line.card, served);
        for (const Card& c : m_cards) {
            if (!part.isEmpty() && !served.contains(c.number))
                continue;
            const DishClass& k = m_classes.value(c.dishClass);
            const double kcal = cardValue(c.number, [&](const Product& p) { return p.kcal; });
            if (kcal < k.kcalMin || kcal > k.kcalMax)
                list << QStringLiteral("карта %1 «%2»: %3 ккал на 100 г, для класса %4 допустимо %5–%6")
                            .arg(c.number, c.name)
                            .arg(kcal, 0, 'f', 1)
                            .arg(c.dishClass)
                            .arg(k.kcalMin)
                            .arg(k.kcalMax);
            const double net = cardNet(c);
            if (net < k.netMin - 1e-9 || net > k.netMax + 1e-9)
                list << QStringLiteral("карта %1 «%2»: %3 г закладки на 100 г выхода, для класса %4 допустимо %5–%6 г")
                            .arg(c.number, c.name)
                            .arg(net, 0, 'f', 1)
                            .arg(c.dishClass)
                            .arg(k.netMin)
                            .arg(k.netMax);
            for (int a = 0; a < 4 && k.hasMasses; ++a)
                if (c.output[a] < k.massMin[a] - 1e-9 || c.output[a] > k.massMax[a] + 1e-9)
                    list << QStringLiteral("карта %1 «%2»: выход %3 г для %4 лет вне масс порций %5–%6 г")
                                .arg(c.number, c.name)
                                .arg(c.output[a])
                                .arg(kAgeNames[a])
                                .arg(k.massMin[a])
                                .arg(k.massMax[a]);
            for (const Row& r : c.rows) {
                if (const double limit = m_rowLimits.value({c.number, r.ingredient}, -1); limit >= 0 && r.net > limit + 1e-9)
                    list << QStringLiteral("карта %1 «%2»: %3 %4 г на 100 г, не более %5 г").arg(c.number, c.name, r.ingredient).arg(r.net).arg(limit);
                if (const double floor = m_rowFloors.value({c.number, r.ingredient}, -1); floor >= 0 && r.net < floor - 1e-9)
                    list << QStringLiteral("карта %1 «%2»: %3 %4 г на 100 г, не менее %5 г").arg(c.number, c.name, r.ingredient).arg(r.net).arg(floor);
            }
        }
        if (part.isEmpty())
            list << m_drifted;
        for (const QString& line : repetitions())
            if (part.isEmpty() || line.startsWith(part + QLatin1Char(' ')))
                list << line;
        for (const Measure& m : measures()) {
            const double v = m.value;
            if (!withDiets && m.diet)
                continue;
            if ((part.isEmpty() || m.what.startsWith(part + QLatin1Char(' '))) && (v < m.low - 1e-9 || v > m.high + 1e-9))
                list << QStringLiteral("%1: %2 вне %3–%4").arg(m.what).arg(v, 0, 'f', 2).arg(m.low, 0, 'f', 2).arg(m.high, 0, 'f', 2);
        }
        return list;
    }

    // While the menus served to every eater type meet every rule, a solve brings the diets' menus within them by
    // the diets' copies alone (their rows and outputs): the rows and outputs of the cards the menus serve everyone
    // stay as they are. Menus that break a rule themselves are solved whole.
    void keepPartsThatHold()
    {
        QSet<QString> served;
        for (auto part = m_diets.cbegin(); part != m_diets.cend(); ++part) {
            if (!faults(part.key(), false).isEmpty())
                return;
            for (const MenuLine& line : m_menus.value({part.key(), QString()}))
                reachCard(line.card, served);
        }
        m_keptRows = served;
        m_keptOutputs = served;
    }

    // The least protein a full day can hold while every food group of the part lies within 95-105 % of its
    // norm and its energy, fat and carbohydrate within 95-105 % of the need: a linear programme over the
    // grams of every product filed under a group of the part, whatever dish it comes in. The shipped menus
    // may hold protein up to this plus 5 % of the need: no menu that keeps the food sets can come nearer.
    double leastProtein(const QString& part, int age, QStringList* amounts = nullptr, QHash<QString, double>* grams = nullptr,
                        const QSet<QString>* only = nullptr) const
    {
        LinearProgram lp;
        const QString groupColumn = part == kKindergarten ? QStringLiteral("kindergarten_group") : QStringLiteral("school_group");
        const QMap<QString, Group> groups = m_groups.value(groupColumn);
        QStringList names = m_products.keys();
        names.sort();
        std::map<QString, Linear> byGroup;
        Linear nutrient[4];
        QHash<QString, int> columns;
        const QSet<QString> dietOnly = dietOnlyProducts();
        for (const QString& name : names) {
            if (only && !only->contains(name))
                continue;
            const Product& p = m_products.value(name);
            if (dietOnly.contains(name))
                continue;
            for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
                if (!g.value().keys.contains(p.normKey))
                    continue;
                const int column = lp.column(0, 1e4, p.protein / 100);
                columns.insert(name, column);
                byGroup[g.key()].terms[column] = 1;
                const double per[4] = {p.kcal, p.protein, p.fat, p.carbohydrate};
                for (int n = 0; n < 4; ++n)
                    nutrient[n].terms[column] = per[n] / 100;
                break;
            }
        }
        for (auto g = groups.cbegin(); g != groups.cend(); ++g)
            lp.constrain(byGroup[g.key()], g.value().norm[age] * 0.95, g.value().norm[age] * 1.05);
        for (int n : {0, 2, 3})
            lp.constrain(nutrient[n], m_needs[age][n] * 0.95, m_needs[age][n] * 1.05);
        std::vector<double> values;
        if (!lp.solve(values))
            fail(QStringLiteral("%1, %2 лет: наборы продуктов не выдерживаются при энергии, жирах и углеводах в пределах ±5 %").arg(part, kAgeNames[age]));
        if (amounts)
            for (const QString& name : names)
                if (columns.contains(name) && values[size_t(columns.value(name))] > 1e-6)
                    *amounts << QStringLiteral("%1 %2 г").arg(name).arg(values[size_t(columns.value(name))], 0, 'f', 1);
        if (grams)
            for (auto c = columns.cbegin(); c != columns.cend(); ++c)
                if (values[size_t(c.value())] > 1e-6)
                    grams->insert(c.key(), values[size_t(c.value())]);
        return nutrient[1].value(values);
    }

    // A full day's protein (g) of a part's season for an age, as the tables stand.
    double dayProtein(const QString& part, const QString& season, int age) const
    {
        return menuLinear(part, season, age, [](const Product& p) { return p.protein; }).constant / (menuShare(part) / 100);
    }
    const QStringList& seasons() const { return m_seasons; }
    double proteinNeed(int age) const { return m_needs[age][1]; }

    // The net grams of each product each dish of a full day of a part's season serves an age, by the dish's number.
    std::map<QString, QHash<QString, double>> dayDishes(const QString& part, const QString& season, int age) const
    {
        std::map<QString, QHash<QString, double>> dishes;
        for (const MenuLine& line : m_menu) {
            if (line.part != part || line.season != season)
                continue;
            QHash<QString, double>& grams = dishes[line.card];
            const std::function<void(const QString&, double)> open = [&](const QString& number, double served) {
                for (const Row& r : m_cards[m_index.value(number)].rows) {
                    if (r.dish)
                        open(m_byName.value(r.ingredient), served * r.net / 100);
                    else
                        grams[r.ingredient] += served * r.net / 100;
                }
            };
            open(line.card, m_cards[m_index.value(line.card)].output[age] / kDays / (menuShare(part) / 100));
        }
        return dishes;
    }
    // The net grams of each product a full day of a part's season serves an age, nested dishes opened.
    QHash<QString, double> dayProducts(const QString& part, const QString& season, int age) const
    {
        QHash<QString, double> grams;
        for (const auto& [card, products] : dayDishes(part, season, age))
            for (auto p = products.cbegin(); p != products.cend(); ++p)
                grams[p.key()] += p.value();
        return grams;
    }
    // The food group of the part a product counts in, empty when none.
    QString groupOf(const QString& part, const QString& product) const
    {
        const QMap<QString, Group> groups = m_groups.value(part == kKindergarten ? QStringLiteral("kindergarten_group") : QStringLiteral("school_group"));
        for (auto g = groups.cbegin(); g != groups.cend(); ++g)
            if (g.value().keys.contains(m_products.value(product).normKey))
                return g.key();
        return {};
    }
    double productProtein(const QString& product) const { return m_products.value(product).protein; }
    QString cardName(const QString& number) const { return m_cards[m_index.value(number)].name; }

    // The products that only dishes served to diet types hold (the gluten-free bread of the coeliac diet): a
    // menu without a diet cannot take them, so the least protein of the food sets leaves them out. A product
    // no card holds stays in: any dish may take it.
    QSet<QString> dietOnlyProducts() const
    {
        const QSet<QString> dietOnly = dietCards();
        QSet<QString> general, dietProducts;
        for (const Card& c : m_cards)
            for (const Row& r : c.rows)
                if (!r.dish)
                    (dietOnly.contains(c.number) ? dietProducts : general).insert(r.ingredient);
        return dietProducts - general;
    }
    // The cards only the diets' menus serve, nested dishes opened: the diets' own dishes.
    QSet<QString> dietCards() const
    {
        QSet<QString> served, dietServed;
        for (auto menu = m_menus.cbegin(); menu != m_menus.cend(); ++menu)
            for (const MenuLine& line : menu.value())
                reachCard(line.card, menu.key().second.isEmpty() ? served : dietServed);
        return dietServed - served;
    }
    // The card and the dishes nested in it.
    void reachCard(const QString& number, QSet<QString>& cards, int depth = 0) const
    {
        if (depth > 20 || cards.contains(number) || !m_index.contains(number))
            return;
        cards.insert(number);
        for (const Row& r : m_cards[m_index.value(number)].rows)
            if (r.dish)
                reachCard(m_byName.value(r.ingredient), cards, depth + 1);
    }

    // While the rules are kept, each holds as it stands or better: a turn moves only towards plausible cards.
    void keepRules()
    {
        m_keep = true;
        // The cards whose portions are amiss: only theirs move.
        for (const Card& c : m_cards)
            for (int a = 0; a < 4; ++a) {
                const auto [low, high] = portionRange(c, a);
                if (c.output[a] < low || c.output[a] > high || (a % 2 == 0 && c.output[a] > c.output[a + 1]))
                    m_portionsAmiss.insert(c.number);
            }
    }
    void recentre()
    {
        for (Card& c : m_cards) {
            for (Row& r : c.rows)
                r.start = r.net;
            for (int a = 0; a < 4; ++a)
                c.startOutput[a] = c.output[a];
        }
    }

    // What a cook would not make: the rows of a kind together outside their range in the card's class, a
    // portion outside the portions of its class for the age, an age served more than an older one of its part.
    QStringList implausibilities(double* grams = nullptr) const
    {
        QStringList list;
        double outside = 0;
        auto beyond = [&](double v, double low, double high) {
            const double d = v < low - 1e-9 ? low - v : v > high + 1e-9 ? v - high : 0;
            outside += d;
            return d > 0;
        };
        for (const Card& c : m_cards) {
            const QMap<QString, double> kinds = kindSums(c);
            for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind) {
                const auto range = kindRange(c, kind.key());
                if (!range)
                    list << QStringLiteral("карта %1 «%2»: строки вида %3, у класса %4 нет их диапазона").arg(c.number, c.name, kind.key(), c.dishClass);
                else if (beyond(kind.value(), range->first, range->second))
                    list << QStringLiteral("карта %1 «%2»: строки вида %3 — %4 г на 100 г, допустимо %5–%6 г")
                                .arg(c.number, c.name, kind.key())
                                .arg(kind.value(), 0, 'f', 2)
                                .arg(range->first)
                                .arg(range->second);
            }
            for (int a = 0; a < 4; ++a) {
                const auto [low, high] = portionRange(c, a);
                if (beyond(c.output[a], low, high))
                    list << QStringLiteral("карта %1 «%2»: выход %3 г для %4 лет вне %5–%6 г").arg(c.number, c.name).arg(c.output[a]).arg(kAgeNames[a]).arg(low).arg(high);
            }
            for (int a : {0, 2})
                if (beyond(c.output[a], 0, c.output[a + 1]))
                    list << QStringLiteral("карта %1 «%2»: выход для %3 лет %4 г больше, чем для %5 лет %6 г")
                                .arg(c.number, c.name, kAgeNames[a])
                                .arg(c.output[a])
                                .arg(kAgeNames[a + 1])
                                .arg(c.output[a + 1]);
        }
        if (grams)
            *grams = outside;
        return list;
    }
    // The grams outside the ranges, all together.
    double implausibility() const
    {
        double grams = 0;
        implausibilities(&grams);
        return grams;
    }

    // One turn: the rows' nets with the outputs fixed (contents) or the outputs with the nets fixed.
    bool solveTurn(bool contents, QString* why)
    {
        LinearProgram lp;
        // From the first turn on the copies are written as made from their base cards.
        m_drifted.clear();
        m_contents = contents;
        m_present.clear();
        for (Card& c : m_cards) {
            const bool kept = m_keptRows.contains(c.number);
            for (Row& r : c.rows) {
                r.variable = -1;
                if (kept || !contents || r.dish || m_nested.contains(c.name) || r.net <= 0 || fixedRow(c, r))
                    continue;
                // A row its limits fix (a dose) stays as it is: rounding to a hundredth would move it.
                if (const double fixed = m_rowLimits.value({c.number, r.ingredient}, -1); fixed >= 0 && fixed == m_rowFloors.value({c.number, r.ingredient}, -2))
                    continue;
                double low = r.start * kNetLow, high = r.start * kNetHigh;
                // The only row of its kind moves anywhere in the kind's range; a row of a kind outside its range
                // may go as far as the range.
                for (const QString& kind : kindsOf(c, r)) {
                    if (const auto range = kindRange(c, kind); range && kindRows(c, kind) == 1)
                        low = std::min(low, range->first), high = std::max(high, range->second);
                    else if (const double sum = kindSums(c).value(kind); range && (sum < range->first || sum > range->second))
                        low = std::min(low, r.start * range->first / sum), high = std::max(high, r.start * range->second / sum);
                }
                // A product with a range of its own stays inside it.
                if (const auto own = kindRange(c, r.ingredient)) {
                    low = std::max(low, own->first), high = std::min(high, own->second);
                    if (low > high)
                        low = high = (own->first + own->second) / 2;
                }
                // A card outside its class's energy range may lose more of its energy-dense rows.
                if (m_loose.contains(c.number) && m_products.value(r.ingredient).kcal >= 150)
                    low = r.start * 0.4;
                if (const double limit = m_rowLimits.value({c.number, r.ingredient}, -1); limit >= 0)
                    high = std::min(high, limit), low = std::min(low, limit);
                if (const double floor = m_rowFloors.value({c.number, r.ingredient}, -1); floor >= 0)
                    low = std::max(low, floor), high = std::max(high, floor);
                if (low > high)
                    low = high;
                r.variable = lp.column(low, high, 0);
                m_present.insert(r.variable, r.net);
                lp.penalise(single(r.variable), r.start, 0.02 / std::max(r.start, 1.0));
            }
            for (int a = 0; a < 4; ++a) {
                c.outputVariable[a] = -1;
                if (m_keptOutputs.contains(c.number) || contents || (m_keep && !m_seekLeastProtein && !m_portionsAmiss.contains(c.number)))
                    continue;
                const auto [portionLow, portionHigh] = portionRange(c, a);
                // The act's masses and the project's own portion ranges bind.
                const double low = std::ceil(portionLow), high = std::floor(portionHigh);
                c.outputVariable[a] = lp.column(low, high, 0);
                // Once the rules are kept, whole grams in the program itself: rounding could break a rule at its edge.
                // A turn seeking the least protein moves every output: it rounds them after, and a turn whose
                // rounding breaks a rule is not taken.
                if (m_keep && !m_seekLeastProtein)
                    lp.integer(c.outputVariable[a]);
                m_present.insert(c.outputVariable[a], c.output[a]);
                plausible(lp, single(c.outputVariable[a]), portionLow, portionHigh);
                lp.penalise(single(c.outputVariable[a]), c.startOutput[a], 0.02 / std::max(c.startOutput[a], 1.0));
            }
        }
        // Nets of a card held in the energy range of its class.
        if (contents) {
            for (const Card& c : m_cards) {
                const DishClass& k = m_classes.value(c.dishClass);
                const double kcalMargin = m_keep ? 0.5 : 2, netMargin = m_keep ? 0.2 : 2;
                rule(lp, cardLinear(c.number, [](const Product& p) { return p.kcal; }), k.kcalMin + kcalMargin, k.kcalMax - kcalMargin, 1e4);
                rule(lp, netLinear(c), k.netMin + netMargin, k.netMax - netMargin, 1e4);
                // The rows of each kind together within their range in the class.
                QMap<QString, Linear> kinds;
                for (const Row& r : c.rows) {
                    for (const QString& kind : kindsOf(c, r)) {
                        kinds[kind].add(rowLinear(c, r), 1);
                    }
                }
                for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
                    if (const auto range = kindRange(c, kind.key()); range && !kind.value().terms.empty())
                        plausible(lp, kind.value(), range->first + kindMargin(c, kind.key()), range->second - kindMargin(c, kind.key()));
            }
        } else {
            // No age is served more than an older one of its part.
            for (const Card& c : m_cards)
                for (int a : {0, 2}) {
                    if (c.outputVariable[a] < 0 || c.outputVariable[a + 1] < 0)
                        continue;
                    Linear rise = single(c.outputVariable[a + 1]);
                    rise.terms[c.outputVariable[a]] -= 1;
                    plausible(lp, rise, 0, INFINITY);
                }
        }
        // A rule is bought at a high price rather than imposed, so that a turn that cannot meet every rule
        // yet still moves towards them; the tables are written only when the last turn meets them all. Once
        // they all hold, each is kept.
        for (const Measure& m : measures(true)) {
            rule(lp, m.expression, m_keep ? m.keepLow : m.targetLow, m_keep ? m.keepHigh : m.targetHigh, 1e5 / std::max(std::abs(m.low), 1.0));
            if (std::isfinite(m.aimHigh) || std::isfinite(m.aimLow))
                lp.soften(m.expression, m.aimLow, m.aimHigh, kAimPrice / std::max(std::abs(m.low), 1.0));
        }
        // Seeking the least protein: every season's full day of every age, each against its need.
        if (m_seekLeastProtein)
            for (const QString& part : {kKindergarten, QStringLiteral("Школа")})
                for (const QString& season : m_seasons)
                    for (int age : agesOf(part))
                        lp.minimise(menuLinear(part, season, age, [](const Product& p) { return p.protein; }),
                                    kLeastProteinPrice / (m_needs[age][1] * menuShare(part) / 100));
        std::vector<double> columns;
        if (!lp.solve(columns)) {
            if (why)
                *why = contents ? QStringLiteral("программа по закладкам не решена") : QStringLiteral("программа по выходам не решена");
            return false;
        }
        for (Card& c : m_cards) {
            for (Row& r : c.rows)
                if (r.variable >= 0) {
                    const double ratio = r.net > 0 ? r.gross / r.net : 1;
                    r.net = round2(columns[size_t(r.variable)]);
                    r.gross = round2(r.net * ratio);
                }
            for (int a = 0; a < 4; ++a)
                if (c.outputVariable[a] >= 0)
                    c.output[a] = std::round(columns[size_t(c.outputVariable[a])]);
        }
        m_contents = false;
        for (Card& c : m_cards) {
            for (Row& r : c.rows)
                r.variable = -1;
            for (int& v : c.outputVariable)
                v = -1;
        }
        return true;
    }

    bool write(QString* error) const
    {
        QString rows = QStringLiteral("number\tingredient\tgross\tnet\tdish\n");
        for (const Card& c : m_cards)
            for (const Row& r : c.rows)
                rows += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(c.number, r.ingredient, number(r.gross), number(r.net), r.dish ? QStringLiteral("1") : QStringLiteral("0"));
        QString outputs = QStringLiteral("number\tg_1_3\tg_3_7\tg_7_11\tg_12_18\n");
        for (const Card& c : m_cards)
            outputs += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(c.number, number(c.output[0]), number(c.output[1]), number(c.output[2]), number(c.output[3]));
        return save(QStringLiteral("collection/card_rows.tsv"), rows, error) && save(QStringLiteral("collection/outputs.tsv"), outputs, error);
    }

    // A stay's solve moves only the portions of the dishes its menu serves: every card's rows stay.
    void keepAllButStayPortions()
    {
        QSet<QString> served;
        for (const MenuLine& line : m_menu)
            served.insert(line.card);
        for (const Card& c : m_cards) {
            m_keptRows.insert(c.number);
            if (!served.contains(c.number))
                m_keptOutputs.insert(c.number);
        }
    }
    // A bound of a per cent quoted beside the figure the analyses show: a least floored and a most raised to
    // tenths, three tenths of a point beyond it (the analysis rounds each dish's amounts as well), so that the
    // figure the program shows keeps to it: "не менее 107,6 %" of a least of 107,96 %.
    static QString percentBound(double percent, bool most)
    {
        const double bound = most ? std::ceil((percent + 0.3) * 10) / 10 : std::floor((percent - 0.3) * 10) / 10;
        return QString::number(bound, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    // A group's per cent of its norm as the program's norms analysis shows it: the grams and the norm each to
    // hundredths of a gram, as the program keeps them.
    static double shownPercent(double grams, double norm) { return round2(grams) / std::max(round2(norm), 0.01) * 100; }
    // A season's name as the menus write it, "(осенне-зимний)", without its brackets.
    static QString unbracketed(const QString& season) { return QString(season).remove(QLatin1Char('(')).remove(QLatin1Char(')')); }
    // The food groups of a stay's menu that its dishes cannot bring within 95-105 % of the norm of any age in any
    // season even with every portion at the least or the most of its range, each with its reason.
    // With `onlySeason` and `onlyAge`, of that season's menu and that age alone.
    QList<StayGroupOutside> unreachableGroups(const QString& onlySeason = QString(), int onlyAge = -1) const
    {
        QList<StayGroupOutside> list;
        const QString part = m_stay->part;
        const QString groupColumn = part == kKindergarten ? QStringLiteral("kindergarten_group") : QStringLiteral("school_group");
        const QMap<QString, Group> groups = m_groups.value(groupColumn);
        for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
            if (m_groupsOutside.contains({part, g.key()}))
                continue;
            QString reason;
            for (const QString& season : m_seasons)
                for (int age : agesOf(part)) {
                    if ((!onlySeason.isEmpty() && season != onlySeason) || (onlyAge >= 0 && age != onlyAge))
                        continue;
                    const double norm = g.value().norm[age] * m_stay->share / 100;
                    double least = 0, most = 0;
                    for (const MenuLine& line : m_menus.value({part, QString()})) {
                        if (line.season != season)
                            continue;
                        const Card& c = m_cards[m_index.value(line.card)];
                        const double grams = cardLinear(line.card, [&](const Product& p) { return g.value().keys.contains(p.normKey) ? 100.0 : 0.0; }).constant / 100 / kDays;
                        const auto [low, high] = portionRange(c, age);
                        least += grams * std::ceil(low), most += grams * std::floor(high);
                    }
                    if (!reason.isEmpty() || norm <= 0)
                        continue;
                    if (most < norm * 0.95)
                        reason = most == 0 ? QStringLiteral("блюда, выбранные для приемов пищи этого режима (%1), продуктов группы не содержат: блюда с ними вывели бы за пределы "
                                                            "другие группы, показатели или доли приемов пищи")
                                                 .arg(m_stay->meals.join(QStringLiteral(", ")).toLower())
                                           : QStringLiteral("блюда, выбранные для приемов пищи этого режима (%1), даже в наибольших порциях дают не более %2 % нормы (%3, %4 лет): "
                                                            "блюда, которые дали бы больше, вывели бы за пределы другие группы, показатели или доли приемов пищи")
                                                 .arg(m_stay->meals.join(QStringLiteral(", ")).toLower())
                                                 .arg(percentBound(shownPercent(most, norm), true))
                                                 .arg(unbracketed(season), kAgeNames[age]);
                    else if (least > norm * 1.05)
                        reason = QStringLiteral("блюда, выбранные для приемов пищи этого режима (%1), даже в наименьших порциях дают не менее %2 % нормы (%3, %4 лет): "
                                                "блюда, которые дали бы меньше, вывели бы за пределы другие группы, показатели или доли приемов пищи")
                                     .arg(m_stay->meals.join(QStringLiteral(", ")).toLower())
                                     .arg(percentBound(shownPercent(least, norm), false))
                                     .arg(unbracketed(season), kAgeNames[age]);
                }
            if (!reason.isEmpty())
                list.append({m_stay->key, g.key(), reason, {}, {}});
        }
        return list;
    }
    // The groups whose rule breaks now, with where they stand: what the solve could not bring within the band
    // while every other rule holds.
    // The group or figure furthest outside its rule comes first: naming it may let the others come within theirs.
    QList<StayGroupOutside> groupsStillOutside() const
    {
        QList<StayGroupOutside> list;
        QSet<QString> named;
        QList<Measure> broken;
        for (const Measure& m : measures())
            if (m.value < m.low - 1e-9 || m.value > m.high + 1e-9)
                broken.append(m);
        const auto off = [](const Measure& m) { return (m.value < m.low ? m.low - m.value : m.value - m.high) / std::max(std::abs(m.high), 1e-9); };
        std::stable_sort(broken.begin(), broken.end(), [&](const Measure& a, const Measure& b) { return off(a) > off(b); });
        for (const Measure& m : broken) {
            const QString group = m.what.section(QStringLiteral(": "), 1);
            if (named.contains(group))
                continue;
            named.insert(group);
            list.append({m_stay->key, group, outsideReason(m), {}, {}});
        }
        return list;
    }
    // Why a meal's share of the day stands outside its row of the distribution. The shares of the stay's meals add
    // up to the stay's share of the day, so a meal above its row stands there because the other meals give less
    // than their rows allow together (their rows alone may leave it more than its own), and one below it because
    // they give more.
    QString shareReason(const QString& meal, double value, double low, double high, const QString& where) const
    {
        const QString meals = m_stay->meals.join(QStringLiteral(", ")).toLower();
        const QString figure = QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
        QStringList others;
        double othersLow = 0, othersHigh = 0;
        for (const QString& other : m_stay->meals) {
            if (other == meal || !m_distribution.contains({m_stay->part, other}))
                continue;
            const auto [rowLow, rowHigh] = m_distribution.value({m_stay->part, other});
            othersLow += rowLow == rowHigh ? rowLow - 0.5 : rowLow;
            othersHigh += rowLow == rowHigh ? rowHigh + 0.5 : rowHigh;
            others << other.toLower();
        }
        const double share = menuShare(m_stay->part);
        const QString named = others.join(QStringLiteral(", "));
        const bool above = value > high;
        if (others.isEmpty())
            return QStringLiteral("этот прием пищи один в режиме (%1) и дает всю его долю суток: его доля %2 % суток (%3) %4 строки распределения, "
                                  "составленной для полного дня")
                .arg(meals, figure, where, above ? QStringLiteral("выше") : QStringLiteral("ниже"));
        if (above && share - othersHigh > high)
            return QStringLiteral("доли приемов пищи этого режима (%1) вместе составляют его долю суток, а строки распределения остальных (%2) "
                                  "вместе допускают меньше, чем ей недостает без этого приема пищи: его доля %3 % суток (%4) поэтому выше его строки")
                .arg(meals, named, figure, where);
        if (!above && share - othersLow < low)
            return QStringLiteral("доли приемов пищи этого режима (%1) вместе составляют его долю суток, а строки распределения остальных (%2) "
                                  "вместе требуют больше, чем она оставляет этому приему пищи: его доля %3 % суток (%4) поэтому ниже его строки")
                .arg(meals, named, figure, where);
        return QStringLiteral("доли приемов пищи этого режима (%1) вместе составляют его долю суток, а остальные (%2) при порциях этого меню (%3) "
                              "дают %4, чем допускают их строки распределения, и этому приему пищи остается %5: его доля %6 % суток (%7) поэтому %8 "
                              "его строки; порции, которые %9 их долю, вывели бы за пределы группы продуктов, показатели или доли приемов пищи")
            .arg(meals, named, kGroupsOutsideToken, above ? QStringLiteral("меньше") : QStringLiteral("больше"),
                 above ? QStringLiteral("больше") : QStringLiteral("меньше"), figure, where, above ? QStringLiteral("выше") : QStringLiteral("ниже"),
                 above ? QStringLiteral("подняли бы") : QStringLiteral("опустили бы"));
    }
    // The named groups and figures the portions solved last bring within their rule after all leave the list.
    QList<StayGroupOutside> stillNamed(const QList<StayGroupOutside>& named)
    {
        QList<StayGroupOutside> kept;
        for (const StayGroupOutside& g : named) {
            m_groupsOutside.remove({m_stay->part, g.group});
            const QList<Measure> all = measures();
            const bool outside = std::any_of(all.cbegin(), all.cend(), [&](const Measure& m) {
                return m.what.section(QStringLiteral(": "), 1) == g.group && (m.value < m.low - 1e-9 || m.value > m.high + 1e-9);
            });
            if (outside) {
                kept.append(g);
                m_groupsOutside.insert({m_stay->part, g.group});
            } else {
                std::fprintf(stderr, "%s: в пределах %s\n", qPrintable(m_stay->key), qPrintable(g.group));
            }
        }
        return kept;
    }
    // The named reasons as the menu stands once its portions are solved, as the program's norms analysis shows
    // it: a reason that speaks of the other food groups says how many stand outside their norm in its season
    // and age (in place of kGroupsOutsideToken), and a reason that quotes the least or the most portions of a
    // group that stands elsewhere quotes where it stands.
    QList<StayGroupOutside> asTheMenuStands(QList<StayGroupOutside> named)
    {
        const auto kept = m_groupsOutside;
        m_groupsOutside.clear();
        const QList<Measure> all = measures();
        m_groupsOutside = kept;
        const QStringList figures = {QStringLiteral("энергия"), QStringLiteral("белки"), QStringLiteral("жиры"), QStringLiteral("углеводы")};
        // The measures of a group of the reason's season and age: where reads "<part> <season>, <age> лет".
        const auto ofReason = [&](const QString& reason, const QString& group) {
            const QRegularExpressionMatch season = QRegularExpression(QStringLiteral("(осенне-зимний|весенне-летний)")).match(reason);
            const QRegularExpressionMatch age = QRegularExpression(QStringLiteral("(\\d+-\\d+) лет")).match(reason);
            QList<Measure> found;
            for (const Measure& m : all) {
                const QString where = m.what.section(QStringLiteral(": "), 0, 0), what = m.what.section(QStringLiteral(": "), 1);
                if ((group.isEmpty() ? (figures.contains(what) || what.startsWith(QStringLiteral("доля "))) : what != group) ||
                    (season.hasMatch() && !where.contains(season.captured(1))) || (age.hasMatch() && !where.contains(age.captured(1) + QStringLiteral(" лет"))))
                    continue;
                found << m;
            }
            return found;
        };
        for (StayGroupOutside& g : named) {
            if (g.reason.contains(kGroupsOutsideToken)) {
                int outside = 0;
                for (const Measure& m : ofReason(g.reason, QString())) {
                    const double shown = shownPercent(m.value, (m.low + m.high) / 2);
                    outside += (m.value < m.low - 1e-9 || m.value > m.high + 1e-9) && (shown < 95 - 1e-9 || shown > 105 + 1e-9);
                }
                g.reason.replace(kGroupsOutsideToken, QStringLiteral("групп продуктов вне нормы, как их показывает анализ норм: %1").arg(outside));
            }
            static const QRegularExpression bound(QStringLiteral("даже в (наибольших|наименьших) порциях дают не (?:более|менее) ([\\d,]+) % нормы"));
            static const QRegularExpression anyChoice(QStringLiteral("^блюда, которые могут подаваться в приемы пищи этого режима (\\(.*?\\)), при "
                                                                     "любом их выборе и (наибольших|наименьших) порциях дают не (?:более|менее) "
                                                                     "(\\d+) % нормы (\\(.*?\\)): (.*)$"));
            const QRegularExpressionMatch b = bound.match(g.reason), a = anyChoice.match(g.reason);
            const QList<Measure> group = b.hasMatch() || a.hasMatch() ? ofReason(g.reason, g.group) : QList<Measure>{};
            if (group.isEmpty())
                continue;
            const double exact = shownPercent(group.first().value, (group.first().low + group.first().high) / 2);
            const double stands = std::round(exact);
            if (std::abs(exact - QString(b.hasMatch() ? b.captured(2) : a.captured(3)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()) <= 1)
                continue;
            if (a.hasMatch()) {
                g.reason = QStringLiteral("блюда, выбранные для приемов пищи этого режима %1, дают %2 % нормы %3: %4, и при любом выборе блюд этих приемов "
                                          "пищи группа остается %5 нормы")
                               .arg(a.captured(1))
                               .arg(stands)
                               .arg(a.captured(4), a.captured(5), a.captured(2) == QStringLiteral("наибольших") ? QStringLiteral("ниже") : QStringLiteral("выше"));
                continue;
            }
            g.reason.replace(b.capturedStart(), b.capturedLength(), QStringLiteral("дают %1 % нормы").arg(stands));
            g.reason.replace(QStringLiteral("блюда, которые дали бы больше,"), QStringLiteral("большие порции и блюда, которые дали бы больше,"));
            g.reason.replace(QStringLiteral("блюда, которые дали бы меньше,"), QStringLiteral("меньшие порции и блюда, которые дали бы меньше,"));
        }
        return named;
    }
    // The named groups' reasons of a stay's menu as its tables hold it (its dishes and portions untouched), each
    // told again for its own season and age as the solve tells it: the bound of the least or the most portions
    // where no portions bring the group within its norm, else where it stands and why. A named group or figure that
    // stands within its rule now keeps its reason and goes to `within`.
    QList<StayGroupOutside> toldAgain(QList<StayGroupOutside> named, QStringList* within)
    {
        const auto kept = m_groupsOutside;
        m_groupsOutside.clear();
        const QList<Measure> all = measures();
        for (StayGroupOutside& g : named) {
            const int age = int(kAgeNames.indexOf(g.age));
            const QString where = QStringLiteral("%1 %2, %3 лет: %4").arg(m_stay->part, g.season, g.age, g.group);
            const auto m = std::find_if(all.cbegin(), all.cend(), [&](const Measure& m) {
                return !m.diet && m.what == where && (m.value < m.low - 1e-9 || m.value > m.high + 1e-9);
            });
            if (m == all.cend()) {
                *within << QStringLiteral("режим «%1»: %2 в пределах нормы; причина оставлена прежней").arg(g.stay, where);
                continue;
            }
            // Only the kinds of reason the solve now words otherwise are told again: a bound of the least or the
            // most portions, a meal's share of the day, and a reason that gives no cause after its colon.
            const bool bound = g.reason.contains(QStringLiteral("порциях дают"));
            const bool cause = QString(g.reason).remove(QRegularExpression(QStringLiteral("\\([^()]*\\)"))).contains(QStringLiteral(": "));
            if (!bound && cause && !g.group.startsWith(QStringLiteral("доля ")))
                continue;
            const QList<StayGroupOutside> unreachable = unreachableGroups(g.season, age);
            const auto u = std::find_if(unreachable.cbegin(), unreachable.cend(), [&](const StayGroupOutside& x) { return x.group == g.group; });
            g.reason = u != unreachable.cend() ? u->reason : outsideReason(*m);
        }
        m_groupsOutside = kept;
        return asTheMenuStands(named);
    }
    void nameOutside(const QList<StayGroupOutside>& groups)
    {
        for (const StayGroupOutside& g : groups)
            m_groupsOutside.insert({m_stay->part, g.group});
    }
    // The portions of the dishes the stay's menu serves, one line each.
    QString stayOutputLines() const
    {
        QString text;
        QSet<QString> served;
        for (const MenuLine& line : m_menu)
            served.insert(line.card);
        for (const Card& c : m_cards)
            if (served.contains(c.number))
                text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                            .arg(m_stay->key, c.number, number(c.output[0]), number(c.output[1]), number(c.output[2]), number(c.output[3]));
        return text;
    }
    bool saveTable(const QString& name, const QString& text, QString* error) const { return save(name, text, error); }

    // Chooses the dishes of the stay's menu as a dietitian composes one: each dish the full day serves at the
    // stay's meals (its place) may give way to another of its kind that the full day serves at that meal or at a
    // meal the stay does not serve (the supper's fish at lunch, its curd dish at breakfast); a dish of a kind the
    // meal goes without on other days (an egg, fruit, sweets) may be left out, and one of such a kind may be
    // added where the meal serves it on other days. The choice aims the food groups, energy, protein, fat and
    // carbohydrate and each meal's share of the day inside their rules at the portions the dishes stand at
    // (the portions are solved after it), with no dish but the daily ones again within two days, and changes
    // as few dishes as it can. The groups no choice of these dishes brings within 95-105 % of the norm even at
    // the least or the most portions of every age are named in `unreachable` with their reason.
    QList<CycleMenuLine> chooseStayDishes(QList<StayGroupOutside>* unreachable) const
    {
        const StayMenu& stay = *m_stay;
        const QString part = stay.part;
        const double share = stay.share / 100;
        const QList<int> ages = agesOf(part);
        // The hot dish of a breakfast: a porridge or an egg or curd dish, one in place of another.
        const auto family = [&](const QString& number) {
            const QString k = m_cards[m_index.value(number)].dishClass;
            return k == QLatin1String("porridge") || k == QLatin1String("porridge_liquid") || k == QLatin1String("eggcurd") ? QStringLiteral("hot") : k;
        };
        static const QSet<QString> optionalFamilies = {QStringLiteral("egg"),   QStringLiteral("sweets"),   QStringLiteral("cookie"),
                                                       QStringLiteral("fruit"), QStringLiteral("vitdrink"), QStringLiteral("pickles")};
        std::map<QPair<QString, QString>, QStringList> pool;   // (meal, kind): the dishes it may take
        std::map<QString, QSet<QString>> kindsAt;               // meal: the kinds the full day serves there
        const auto offer = [&](const QString& meal, const QString& card) {
            QStringList& cards = pool[{meal, family(card)}];
            if (!cards.contains(card))
                cards.append(card);
        };
        for (const CycleMenuLine& l : CycleMenuLines(m_folder, part)) {
            const QString meal = stay.mergedInto.value(l.meal, l.meal);
            if (stay.meals.contains(meal)) {
                offer(meal, l.card);
                kindsAt[meal].insert(family(l.card));
            } else {
                for (const QString& m : stay.meals)
                    offer(m, l.card);
            }
        }
        for (const MenuLine& l : m_menu) {
            offer(l.meal, l.card);
            kindsAt[l.meal].insert(family(l.card));
        }
        for (auto& [key, cards] : pool)
            std::sort(cards.begin(), cards.end());

        struct Place {
            QString season, meal, kind, base;   // base: the full day's dish there, empty for an added one
            int day = 0;
            bool optional = false;
            std::vector<std::pair<QString, int>> columns;   // each dish it may take and its column
            std::vector<std::array<int, 4>> portions;        // and the columns of its portion for each age (none: -1)
        };
        std::vector<Place> places;
        std::map<std::tuple<QString, int, QString>, QStringList> dayMeals;
        for (const MenuLine& l : m_menu)
            dayMeals[{l.season, l.day, l.meal}].append(l.card);
        for (const auto& [key, cards] : dayMeals) {
            const auto& [season, day, meal] = key;
            QSet<QString> present;
            for (const QString& card : cards) {
                places.push_back({season, meal, family(card), card, day, optionalFamilies.contains(family(card)), {}, {}});
                present.insert(family(card));
            }
            QStringList kinds = QStringList(kindsAt[meal].cbegin(), kindsAt[meal].cend());
            kinds.sort();
            for (const QString& kind : kinds)
                if (optionalFamilies.contains(kind) && !present.contains(kind))
                    places.push_back({season, meal, kind, QString(), day, true, {}, {}});
        }

        // What a serving of each dish brings: a food group's grams, a nutrient's amount, at the portion it stands at.
        const QString groupColumn = part == kKindergarten ? QStringLiteral("kindergarten_group") : QStringLiteral("school_group");
        const QMap<QString, Group> groups = m_groups.value(groupColumn);
        const std::function<double(const Product&)> nutrients[] = {[](const Product& p) { return p.kcal; }, [](const Product& p) { return p.protein; },
                                                                  [](const Product& p) { return p.fat; }, [](const Product& p) { return p.carbohydrate; }};
        QHash<QString, QHash<QString, double>> per100;   // card: group or "#n" nutrient: per 100 g
        const auto valueOf = [&](const QString& card, const QString& what) {
            if (!per100.contains(card)) {
                QHash<QString, double>& v = per100[card];
                for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
                    const QSet<QString> keys = g.value().keys;
                    v.insert(g.key(), cardValue(card, [&](const Product& p) { return keys.contains(p.normKey) ? 100.0 : 0.0; }));
                }
                for (int n = 0; n < 4; ++n)
                    v.insert(QStringLiteral("#%1").arg(n), cardValue(card, nutrients[n]));
            }
            return per100[card].value(what);
        };

        // The groups out of reach of any choice, with their reason.
        const QString meals = stay.meals.join(QStringLiteral(", ")).toLower();
        QSet<QString> outOfReach;
        for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
            if (m_groupsOutside.contains({part, g.key()}))
                continue;
            QString reason;
            for (const QString& season : m_seasons)
                for (int age : ages) {
                    const double norm = g.value().norm[age] * share;
                    double least = 0, most = 0;
                    for (const Place& p : places) {
                        if (p.season != season)
                            continue;
                        double low = INFINITY, high = 0;
                        for (const QString& card : pool[{p.meal, p.kind}]) {
                            const auto [from, to] = portionRange(m_cards[m_index.value(card)], age);
                            low = std::min(low, valueOf(card, g.key()) * std::ceil(from) / 100);
                            high = std::max(high, valueOf(card, g.key()) * std::floor(to) / 100);
                        }
                        least += p.optional ? 0 : low;
                        most += high;
                    }
                    least /= kDays, most /= kDays;
                    if (!reason.isEmpty() || norm <= 0)
                        continue;
                    if (most == 0 && norm > 0)
                        reason = QStringLiteral("ни одно из блюд, которые могут подаваться в приемы пищи этого режима (%1), продуктов группы "
                                                "не содержит: они подаются в другие приемы пищи")
                                     .arg(meals);
                    else if (most < norm * 0.95)
                        reason = QStringLiteral("блюда, которые могут подаваться в приемы пищи этого режима (%1), при любом их выборе и "
                                                "наибольших порциях дают не более %2 % нормы (%3, %4 лет): основная часть группы "
                                                "подается в другие приемы пищи")
                                     .arg(meals)
                                     .arg(std::ceil(most / norm * 100))
                                     .arg(unbracketed(season), kAgeNames[age]);
                    else if (least > norm * 1.05)
                        reason = QStringLiteral("блюда, которые могут подаваться в приемы пищи этого режима (%1), при любом их выборе и "
                                                "наименьших порциях дают не менее %2 % нормы (%3, %4 лет): группа приходится на эти "
                                                "приемы пищи больше, чем на другие")
                                     .arg(meals)
                                     .arg(std::floor(least / norm * 100))
                                     .arg(unbracketed(season), kAgeNames[age]);
                }
            if (!reason.isEmpty()) {
                unreachable->append({stay.key, g.key(), reason});
                outOfReach.insert(g.key());
            }
        }

        // The choice, a season at a time (no rule joins the seasons): one column a place and a dish it may take.
        constexpr double kChange = 0.3;   // the price of a dish changed, added or left out, against a per cent off a rule
        QList<CycleMenuLine> lines;
        for (const QString& season : m_seasons) {
            std::vector<std::tuple<QString, Linear, double>> rules;   // what each rule is, its expression, its norm (a share's: minus the day's energy)
            LinearProgram lp;
            for (Place& p : places) {
                if (p.season != season)
                    continue;
                Linear one;
                for (const QString& card : pool[{p.meal, p.kind}]) {
                    const bool kept = card == p.base;
                    const int column = lp.column(0, 1, kept ? (p.optional ? -kChange : 0) : kChange);
                    lp.integer(column);
                    lp.start(column, kept ? 1 : 0);
                    p.columns.push_back({card, column});
                    // The portion the dish is served here, within its range where it is chosen and none where it is not.
                    // The portions a dish is served on several days average to the one portion the menu gives it: every
                    // rule is over the period's average.
                    std::array<int, 4> portion = {-1, -1, -1, -1};
                    for (int age : ages) {
                        const auto [from, to] = portionRange(m_cards[m_index.value(card)], age);
                        portion[size_t(age)] = lp.column(0, std::floor(to), 0);
                        Linear low, high;
                        low.terms[portion[size_t(age)]] = 1, low.terms[column] = -std::ceil(from);
                        high.terms[portion[size_t(age)]] = 1, high.terms[column] = -std::floor(to);
                        lp.constrain(low, 0, INFINITY);
                        lp.constrain(high, -INFINITY, 0);
                    }
                    p.portions.push_back(portion);
                    one.terms[column] = 1;
                }
                lp.constrain(one, p.optional ? -INFINITY : 1, 1);
            }
            // No dish twice at a meal, the daily ones neither; and no meal of a day left without a dish.
            std::map<std::tuple<int, QString, QString>, Linear> atMeal;   // day, meal, card: its columns
            std::map<std::pair<int, QString>, Linear> dayMeal;            // day, meal: its columns
            for (const Place& p : places)
                if (p.season == season)
                    for (const auto& [card, column] : p.columns) {
                        atMeal[{p.day, p.meal, card}].terms[column] = 1;
                        dayMeal[{p.day, p.meal}].terms[column] = 1;
                    }
            for (const auto& [key, columns] : dayMeal)
                lp.constrain(columns, 1, INFINITY);
            for (const auto& [key, columns] : atMeal)
                if (columns.terms.size() > 1)
                    lp.constrain(columns, -INFINITY, 1);
            // No dish but the daily ones twice within three days running, the cycle round.
            std::map<QString, std::map<int, Linear>> byDay;   // card: day: its columns
            for (const Place& p : places)
                if (p.season == season)
                    for (const auto& [card, column] : p.columns)
                        if (!m_daily.contains(card))
                            byDay[card][p.day].terms[column] = 1;
            for (const auto& [card, days] : byDay)
                for (int d = 1; d <= kDays; ++d) {
                    Linear window;
                    for (int k = 0; k < 3; ++k)
                        if (const auto it = days.find((d - 1 + k) % kDays + 1); it != days.end())
                            window.add(it->second, 1);
                    if (window.terms.size() > 1)
                        lp.constrain(window, -INFINITY, 1);
                }
            for (int age : ages) {
                const auto served = [&](const QString& what, const QString& meal = QString()) {
                    Linear e;
                    for (const Place& p : places)
                        if (p.season == season && (meal.isEmpty() || p.meal == meal))
                            for (size_t i = 0; i < p.columns.size(); ++i)
                                e.terms[p.portions[i][size_t(age)]] += valueOf(p.columns[i].first, what) / 100 / kDays;
                    return e;
                };
                const QString where = QStringLiteral("%1, %2 лет: ").arg(unbracketed(season), kAgeNames[age]);
                for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
                    const double norm = g.value().norm[age] * share;
                    if (norm <= 0 || outOfReach.contains(g.key()) || m_groupsOutside.contains({part, g.key()}))
                        continue;
                    lp.soften(served(g.key()), norm * 0.97, norm * 1.03, 100 / norm);
                    rules.push_back({where + g.key(), served(g.key()), norm});
                }
                const char* names[] = {"энергия", "белки", "жиры", "углеводы"};
                for (int n = 0; n < 4; ++n) {
                    const double need = m_needs[age][n] * share;
                    const auto held = m_held.find({part, age, n});
                    const double low = n == 1 ? need * 1.01 : need * 0.97;
                    double high = n == 1 ? m_proteinCeiling[age] * share / 1.01 : need * 1.03;
                    if (held != m_held.end() && held->second * share > high)
                        high = held->second * share / 1.01;
                    lp.soften(served(QStringLiteral("#%1").arg(n)), low, high, 2 * 100 / need);
                    if (n != 1)
                        rules.push_back({where + QString::fromUtf8(names[n]), served(QStringLiteral("#%1").arg(n)), need});
                }
                const Linear day = served(QStringLiteral("#0"));
                const double dayEnergy = m_needs[age][0] * share;
                for (const QString& meal : stay.meals) {
                    if (!m_distribution.contains({part, meal}))
                        continue;
                    const auto [low, high] = m_distribution.value({part, meal});
                    const bool single = low == high;
                    const Linear mealEnergy = served(QStringLiteral("#0"), meal);
                    Linear lowForm, highForm;
                    lowForm.add(mealEnergy, stay.share);
                    lowForm.add(day, -(single ? low - 0.3 : low + 0.5));
                    highForm.add(mealEnergy, -stay.share);
                    highForm.add(day, single ? high + 0.3 : high - 0.5);
                    lp.soften(lowForm, 0, INFINITY, 2 / dayEnergy);
                    lp.soften(highForm, 0, INFINITY, 2 / dayEnergy);
                    rules.push_back({where + QStringLiteral("доля ") + meal, lowForm, -dayEnergy});
                    rules.push_back({where + QStringLiteral("доля ") + meal, highForm, -dayEnergy});
                }
            }
            lp.limit(kChoiceSeconds * 1000, 0.005);
            std::vector<double> values;
            if (!lp.solve(values))
                fail(QStringLiteral("режим «%1»: блюда не выбираются").arg(stay.key));
            int changed = 0;
            for (const Place& p : places)
                if (p.season == season)
                    for (const auto& [card, column] : p.columns) {
                        changed += values[size_t(column)] > 0.5 && card != p.base ? 1 : 0;
                        if (values[size_t(column)] > 0.5)
                            lines.append({p.season, QStringLiteral("День %1").arg(p.day), p.meal, card});
                    }
            std::fprintf(stderr, "%s, %s: выбор блюд, цена %.1f (блюд полного дня %.1f), заменено, добавлено или снято %d\n", qPrintable(stay.key),
                         qPrintable(unbracketed(season)), lp.objective(), lp.startObjective(), changed);
            for (const auto& [what, e, norm] : rules) {
                const double v = e.value(values);
                if (norm > 0 && (v < norm * 0.95 || v > norm * 1.05))
                    std::fprintf(stderr, "  %s %.0f %%\n", qPrintable(what), v / norm * 100);
                if (norm < 0 && v < -1e-6)
                    std::fprintf(stderr, "  %s на %.1f п. вне строки\n", qPrintable(what), v / -norm);
            }
        }
        std::stable_sort(lines.begin(), lines.end(), [&](const CycleMenuLine& a, const CycleMenuLine& b) {
            const int da = a.day.section(QLatin1Char(' '), -1).toInt(), db = b.day.section(QLatin1Char(' '), -1).toInt();
            return std::make_tuple(m_seasons.indexOf(a.season), da, stay.meals.indexOf(a.meal)) < std::make_tuple(m_seasons.indexOf(b.season), db, stay.meals.indexOf(b.meal));
        });
        return lines;
    }

private:
    // A rule over the menus: its value now and, when a turn solves, its expression.
    struct Measure {
        QString what;
        bool diet = false;   // a rule over a diet's menu
        double value = 0, low = 0, high = 0;   // the rule
        Linear expression;
        double targetLow = 0, targetHigh = 0;   // what the program aims at, inside the rule
        double keepLow = -INFINITY, keepHigh = INFINITY;   // what it holds to once every rule is met, just inside the rule
        double aimHigh = INFINITY;   // where a turn aims it at a small price, inside the rule
        double aimLow = -INFINITY;
    };
    // The reason of one figure outside its rule as the menu stands, in the words the solve names it with.
    QString outsideReason(const Measure& m) const
    {
        const QString group = m.what.section(QStringLiteral(": "), 1);
        const bool nutrient = group == QStringLiteral("энергия") || group == QStringLiteral("белки") || group == QStringLiteral("жиры") ||
                              group == QStringLiteral("углеводы");
        const QString meals = m_stay->meals.join(QStringLiteral(", ")).toLower();
        const QString where = m.what.section(QStringLiteral(": "), 0, 0);
        const QStringList merged = m_stay->mergedInto.keys(group.mid(5));
        if (group.startsWith(QStringLiteral("доля ")) && !merged.isEmpty())
            return QStringLiteral("этот прием пищи подает и блюда приема «%1»: его доля %2 % суток (%3) больше строки "
                                  "распределения, составленной для него одного")
                .arg(merged.join(QStringLiteral("», «")), QString::number(m.value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')), where);
        if (group.startsWith(QStringLiteral("доля ")))
            return shareReason(group.mid(5), m.value, m.low, m.high, where);
        if (nutrient && m.value < m.low)
            return QStringLiteral("блюда, выбранные для приемов пищи этого режима (%1), дают %2 % потребности (%3): их основные источники, группы "
                                  "продуктов, названные вне нормы, подаются главным образом в другие приемы пищи")
                .arg(meals)
                .arg(std::round(m.value / (m.low / (group == QStringLiteral("белки") ? 1 : 0.95)) * 100))
                .arg(where);
        if (nutrient)
            return QStringLiteral("блюда, выбранные для приемов пищи этого режима (%1), дают %2 % потребности (%3): на эти приемы пищи приходится "
                                  "больше него, чем их доля суток, и порции этого меню (%4) не опускают его ниже")
                .arg(meals)
                .arg(std::round(m.value / (m.low / (group == QStringLiteral("белки") ? 1 : 0.95)) * 100))
                .arg(where)
                .arg(kGroupsOutsideToken);
        return QStringLiteral("блюда, выбранные для приемов пищи этого режима (%1), при порциях этого меню (%2) дают %3 % нормы группы (%4): "
                              "порции, которые дали бы %5, вывели бы за пределы другие группы, показатели или доли приемов пищи")
            .arg(meals)
            .arg(kGroupsOutsideToken)
            .arg(std::round(shownPercent(m.value, (m.low + m.high) / 2)))
            .arg(where)
            .arg(m.value < m.low ? QStringLiteral("больше") : QStringLiteral("меньше"));
    }

    // A rule over the program's columns: bought at a price while the tables are being solved, kept (inside
    // its aim, or no worse than it stands) once they meet every rule.
    void rule(LinearProgram& lp, const Linear& e, double low, double high, double price) const
    {
        if (!m_keep) {
            lp.soften(e, low, high, price);
            return;
        }
        const double now = presentValue(e);
        lp.constrain(e, std::min(low, now), std::max(high, now));
    }

    // A range of what a cook would make: bought at a price while the tables are being solved; once the rules
    // are kept, what lies inside stays inside and what lies outside comes no further out.
    // What a cook would make binds every turn: the rules over the menus give way to it, never the reverse.
    static void plausible(LinearProgram& lp, const Linear& e, double low, double high) { lp.constrain(e, low, high); }

    // Up to three decimals: a row held at a dose of its own (the ascorbic acid of a drink) keeps its figure.
    static QString number(double v)
    {
        QString s = QString::number(v, 'f', 3);
        while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
            s.chop(1);
        return s;
    }

    bool save(const QString& name, const QString& text, QString* error) const
    {
        QSaveFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            if (error)
                *error = QStringLiteral("%1: не удалось записать").arg(name);
            return false;
        }
        return true;
    }

    static Linear single(int column)
    {
        Linear e;
        e.terms[column] = 1;
        return e;
    }

    // Grams (or weighted grams) of products per 100 g of the card, nested dishes opened.
    Linear cardLinear(const QString& number, const std::function<double(const Product&)>& weight, int depth = 0) const
    {
        Linear e;
        if (depth > 20)
            fail(QStringLiteral("карта %1 вложена сама в себя").arg(number));
        const Card& c = m_cards[m_index.value(number)];
        for (const Row& r : c.rows) {
            if (r.dish) {
                e.add(cardLinear(m_byName.value(r.ingredient), weight, depth + 1), r.net / 100);
                continue;
            }
            const double w = weight(m_products.value(r.ingredient));
            if (w != 0)
                e.add(rowLinear(c, r), w / 100);
        }
        return e;
    }
    // The rows' net grams together per 100 g of the card (a nested dish's row by its own net).
    Linear netLinear(const Card& c) const
    {
        Linear e;
        for (const Row& r : c.rows)
            e.add(rowLinear(c, r), 1);
        return e;
    }
    double cardNet(const Card& c) const { return netLinear(c).constant; }
    // A row's net: its column in the turn, else its grams.
    static Linear rowLinear(const Card&, const Row& r)
    {
        Linear e;
        if (r.variable >= 0) {
            e.terms[r.variable] = 1;
        } else {
            e.constant = r.net;
        }
        return e;
    }
    // A row whose least and most net grams are one figure (collection/row_limits.tsv) is held at it: no turn moves it.
    bool fixedRow(const Card& c, const Row& r) const
    {
        const double floor = m_rowFloors.value({c.number, r.ingredient}, -1);
        return floor >= 0 && m_rowLimits.value({c.number, r.ingredient}, -1) == floor;
    }
    // The kind of a row: its own line of row_kinds.tsv, else the norm key of its product, "dish" for a nested dish.
    QString kindOf(const Row& r) const
    {
        if (r.dish)
            return QStringLiteral("dish");
        return m_rowKinds.value(r.ingredient, m_products.value(r.ingredient).normKey);
    }
    // The kinds a row counts in: its kind and, where the card or its class gives its product a range of its
    // own (the cabbage of shchi, the tomato paste of a soup), its product.
    QStringList kindsOf(const Card& c, const Row& r) const
    {
        QStringList kinds = {kindOf(r)};
        if (!r.dish && (m_cardKindRanges.contains({c.number, r.ingredient}) || m_kindRanges.contains({c.dishClass, r.ingredient})))
            kinds << r.ingredient;
        return kinds;
    }
    // Rows rounded each to a hundredth stay in a range their unrounded sum keeps this far inside; a single row
    // rounds within it.
    double kindMargin(const Card& c, const QString& kind) const
    {
        const auto range = kindRange(c, kind);
        return kindRows(c, kind) > 1 && range ? std::min(kKindMargin, (range->second - range->first) / 4) : 0;
    }
    int kindRows(const Card& c, const QString& kind) const
    {
        return int(std::count_if(c.rows.cbegin(), c.rows.cend(), [&](const Row& r) { return kindsOf(c, r).contains(kind); }));
    }
    // The net grams of each kind of row of a card together per 100 g of output.
    QMap<QString, double> kindSums(const Card& c) const
    {
        QMap<QString, double> sums;
        for (const Row& r : c.rows)
            for (const QString& kind : kindsOf(c, r))
                sums[kind] += r.net;
        return sums;
    }
    // The range of a kind of row in a card: the card's own line of row_ranges.tsv, else its class's.
    std::optional<QPair<double, double>> kindRange(const Card& c, const QString& kind) const
    {
        if (const auto own = m_cardKindRanges.constFind({c.number, kind}); own != m_cardKindRanges.cend())
            return *own;
        if (const auto common = m_kindRanges.constFind({c.dishClass, kind}); common != m_kindRanges.cend())
            return *common;
        return std::nullopt;
    }
    // The portion an age may be served: the card's or its class's line of portion_ranges.tsv, else the
    // act's portion masses of the class.
    QPair<double, double> portionRange(const Card& c, int age) const
    {
        if (const auto own = m_cardPortions.constFind(c.number); own != m_cardPortions.cend())
            return own->at(age);
        if (const auto common = m_classPortions.constFind(c.dishClass); common != m_classPortions.cend())
            return common->at(age);
        const DishClass& k = m_classes.value(c.dishClass);
        if (k.hasMasses)
            return {k.massMin[age], k.massMax[age]};
        return {c.startOutput[age] * kOutputLow, c.startOutput[age] * kOutputHigh};
    }
    double cardValue(const QString& number, const std::function<double(const Product&)>& weight) const
    {
        return cardLinear(number, weight).constant;
    }

    // The share of the day (per cent) the part's menus serve (collection.tsv).
    double menuShare(const QString& part) const { return m_menuShares.value(part); }

    // The day's average of a weighted product sum for one age over one season's menu, or for one meal.
    Linear menuLinear(const QString& part, const QString& season, int age, const std::function<double(const Product&)>& weight,
                      const QString& meal = QString(), const QString& diet = QString()) const
    {
        Linear total;
        for (const MenuLine& line : m_menus.value({part, diet})) {
            if (line.season != season || (!meal.isEmpty() && line.meal != meal))
                continue;
            const Card& c = m_cards[m_index.value(line.card)];
            const Linear perHundred = cardLinear(line.card, weight);
            if (c.outputVariable[age] >= 0) {
                // Outputs vary, contents are fixed: the grams per 100 g are a constant.
                total.terms[c.outputVariable[age]] += perHundred.constant / 100 / kDays;
            } else {
                total.add(perHundred, c.output[age] / 100 / kDays);
            }
        }
        return total;
    }

    QList<Measure> measures(bool withExpressions = false) const
    {
        QList<Measure> list;
        for (const QString& part : parts()) {
            const double share = menuShare(part) / 100;
            const QString groupColumn = part == kKindergarten ? QStringLiteral("kindergarten_group") : QStringLiteral("school_group");
            for (const QString& season : m_seasons) {
                for (int age : agesOf(part))
                for (const QString& diet : m_diets.value(part)) {
                    const QString where = QStringLiteral("%1 %2, %3 лет%4").arg(part, season, kAgeNames[age], diet.isEmpty() ? QString() : QStringLiteral(", ") + diet);
                    // Food groups of the act, over the cycle.
                    const QMap<QString, Group> groups = m_groups.value(groupColumn);
                    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
                        // A group that cards a cook would make cannot reach while the rest holds stays as it is.
                        if (m_groupsOutside.contains({part, g.key()}) || (!diet.isEmpty() && m_groupsOutside.contains({part + QLatin1Char('/') + diet, g.key()})))
                            continue;
                        const QSet<QString> keys = g.value().keys;
                        Measure m;
                        m.diet = !diet.isEmpty();
                        m.what = where + QStringLiteral(": ") + g.key();
                        m.expression = menuLinear(part, season, age, [&](const Product& p) { return keys.contains(p.normKey) ? 100.0 : 0.0; }, QString(), diet);
                        const double norm = g.value().norm[age] * share;
                        // Checked as the program's norms analysis reckons it, each serving's grams rounded.
                        m.value = withExpressions ? presentValue(m.expression) : servedGroup(part, season, age, keys, diet);
                        m.low = norm * 0.95, m.high = norm * 1.05;
                        // Aimed inside the band, so that the program's rounding keeps it; the last turns aim just inside
                        // its edges, by what the rounding of a day's servings may move a small group.
                        const double margin = m_close ? std::clamp(0.06 / std::max(norm, 0.01), 0.003, 0.02) : 0.015;
                        m.targetLow = norm * (0.95 + margin), m.targetHigh = norm * (1.05 - margin);
                        // The turn's expression is unrounded: the last turns aim it where the rounded servings fall
                        // inside, by how far the rounding moves the group where the turn begins.
                        if (withExpressions) {
                            const double rounding = servedGroup(part, season, age, keys, diet) - m.value;
                            m.targetLow -= rounding, m.targetHigh -= rounding;
                            // A turn of the outputs writes them in whole grams: it aims the group at least half the step
                            // a whole gram of output of its weightiest dish moves it inside the band.
                            if (!m_contents) {
                                double step = 0;
                                for (const auto& [column, grams] : m.expression.terms)
                                    step = std::max(step, std::abs(grams));
                                const double half = std::min(step / 2, (m.high - m.low) / 2);
                                m.targetLow = std::max(m.targetLow, m.low + half), m.targetHigh = std::min(m.targetHigh, m.high - half);
                                if (m.targetLow > m.targetHigh)
                                    m.targetLow = m.targetHigh = (m.low + m.high) / 2;
                            }
                        }
                        // A group the program counts in whole grams a serving is kept further inside.
                        const bool whole = std::any_of(m_products.cbegin(), m_products.cend(),
                                                       [&](const Product& p) { return p.wholeGrams && keys.contains(p.normKey); });
                        m.keepLow = norm * (whole ? 0.965 : 0.96), m.keepHigh = norm * (whole ? 1.035 : 1.04);
                        // Turns that seek the least protein move every output and row at once: each group is held
                        // where its aim lies, so that the rounding of the servings keeps it inside.
                        if (m_seekLeastProtein && withExpressions)
                            m.keepLow = std::max(m.keepLow, m.targetLow), m.keepHigh = std::min(m.keepHigh, m.targetHigh);
                        list << m;
                    }
                    // Energy, protein, fat and carbohydrate of the average day at least the day's share of the needs.
                    const std::function<double(const Product&)> nutrients[] = {[](const Product& p) { return p.kcal; },
                                                                              [](const Product& p) { return p.protein; },
                                                                              [](const Product& p) { return p.fat; },
                                                                              [](const Product& p) { return p.carbohydrate; }};
                    const char* names[] = {"энергия", "белки", "жиры", "углеводы"};
                    for (int n = 0; n < 4; ++n) {
                        // A figure a stay's dishes cannot bring within its rule while the groups hold stays as it is.
                        if (m_stay && m_groupsOutside.contains({part, QString::fromUtf8(names[n])}))
                            continue;
                        Measure m;
                        m.diet = !diet.isEmpty();
                        m.what = where + QStringLiteral(": ") + QString::fromUtf8(names[n]);
                        m.expression = menuLinear(part, season, age, nutrients[n], QString(), diet);
                        m.value = presentValue(m.expression);
                        // Protein not below the need nor above its ceiling (act/protein_ceiling.tsv); energy, fat and
                        // carbohydrate within 95-105 % of the need. A figure the menus cannot yet bring within its rule
                        // (act/nutrients_held.tsv) is held to where it stands and aimed at its rule at a small price.
                        // A diet's own line holds its menu; else the part's line holds the diet's menu too. A figure
                        // held below its rule (the carbohydrate of the diabetic diet, whose menu has no added sugar)
                        // is held not below where it stands and aimed up at its rule.
                        const double ruleLow = m_needs[age][n] * share * (n == 1 ? 1 : 0.95);
                        const double rule = n == 1 ? m_proteinCeiling[age] * share : m_needs[age][n] * share * 1.05;
                        auto named = m_held.find({diet.isEmpty() ? part : part + QLatin1Char('/') + diet, age, n});
                        if (named == m_held.end() && !diet.isEmpty())
                            named = m_held.find({part, age, n});
                        const double held = named == m_held.end() ? 0 : named->second * share;
                        const bool heldLow = held > 0 && held < ruleLow;
                        m.low = heldLow ? held : ruleLow;
                        m.high = heldLow ? rule : std::max(rule, held);
                        m.targetLow = m.low * (m_close ? 1.003 : 1.01), m.targetHigh = m.high / (m_close ? 1.003 : 1.01);
                        m.keepLow = m.low * 1.002, m.keepHigh = m.high / 1.002;
                        if (held > rule)
                            m.aimHigh = rule;
                        if (heldLow)
                            m.aimLow = ruleLow;
                        list << m;
                    }
                    // Each served meal's share of the day's energy inside its row: S·E(meal) - bound·E(day) on the right side of 0.
                    const Linear day = menuLinear(part, season, age, nutrients[0], QString(), diet);
                    const double dayNow = presentValue(day);
                    for (const QString& meal : m_meals[part]) {
                        const Linear mealEnergy = menuLinear(part, season, age, nutrients[0], meal, diet);
                        if (mealEnergy.terms.empty() && mealEnergy.constant == 0)
                            continue;
                        // A meal's share a diet's menu cannot hold while its food groups hold (act/groups_outside.tsv,
                        // "доля" and the meal) stays as it is.
                        if (!diet.isEmpty() && m_groupsOutside.contains({part + QLatin1Char('/') + diet, QStringLiteral("доля ") + meal}))
                            continue;
                        if (m_stay && m_groupsOutside.contains({part, QStringLiteral("доля ") + meal}))
                            continue;
                        const auto [low, high] = m_distribution.value({part, meal});
                        const bool single = low == high;
                        Measure m;
                        m.diet = !diet.isEmpty();
                        m.what = where + QStringLiteral(": доля ") + meal;
                        m.value = dayNow > 0 ? presentValue(mealEnergy) / dayNow * menuShare(part) : 0;
                        m.low = single ? low - 0.5 : low, m.high = single ? high + 0.5 : high;
                        // Linear form: share·E(meal) − bound·E(day) ≥ 0 and ≤ 0, with a margin in the bounds.
                        Linear lowForm = mealEnergy;
                        lowForm.add(mealEnergy, menuShare(part) - 1);
                        lowForm.add(day, -(single ? low - 0.35 : low + 0.3));
                        Linear highForm = mealEnergy;
                        highForm.add(mealEnergy, menuShare(part) - 1);
                        highForm.add(day, -(single ? high + 0.35 : high - 0.3));
                        Measure lowRule = m, highRule = m;
                        lowRule.expression = lowForm, lowRule.targetLow = lowRule.keepLow = 0, lowRule.targetHigh = INFINITY;
                        highRule.expression = highForm, highRule.targetLow = -INFINITY, highRule.targetHigh = highRule.keepHigh = 0;
                        if (withExpressions) {
                            list << lowRule << highRule;
                        } else {
                            list << m;
                        }
                    }
                }
            }
        }
        return list;
    }

    // Rounds as the program's SQL does: half to even at the given decimals.
    static double roundTo(double v, int decimals)
    {
        const double scale = std::pow(10.0, decimals);
        return std::nearbyint(v * scale) / scale;
    }
    // Adds a nested dish's products of a group as the program's analyses serve them: the dish's served grams
    // `served`, each product's net share of 100 g rounded to the product's decimals first.
    double servedNested(const QString& number, double served, const QSet<QString>& keys, int depth = 0) const
    {
        if (depth > 20)
            fail(QStringLiteral("карта %1 вложена сама в себя").arg(number));
        double total = 0;
        for (const Row& r : m_cards[m_index.value(number)].rows) {
            if (r.dish) {
                total += servedNested(m_byName.value(r.ingredient), roundTo(roundTo(r.net / 100, 4) * served, 4), keys, depth + 1);
                continue;
            }
            const Product& p = m_products.value(r.ingredient);
            if (keys.contains(p.normKey))
                total += roundTo(roundTo(r.net / 100, p.decimals) * served, p.decimals);
        }
        return total;
    }
    // A group's grams of the average day as the program's norms analysis reckons them: each serving's grams
    // of a product rounded to the product's decimals, a nested dish's as the program opens it.
    double servedGroup(const QString& part, const QString& season, int age, const QSet<QString>& keys, const QString& diet) const
    {
        double total = 0;
        for (const MenuLine& line : m_menus.value({part, diet})) {
            if (line.season != season)
                continue;
            const Card& c = m_cards[m_index.value(line.card)];
            for (const Row& r : c.rows) {
                if (r.dish) {
                    total += servedNested(m_byName.value(r.ingredient), roundTo(r.net * c.output[age] / 100, 4), keys);
                    continue;
                }
                const Product& p = m_products.value(r.ingredient);
                if (keys.contains(p.normKey))
                    total += roundTo(r.net * c.output[age] / 100, p.decimals);
            }
        }
        return total / kDays;
    }

    // A dish that stands twice in a day or again within two days before or after (the cycle runs round),
    // as the program's repetition analysis marks it; the dishes of menus/daily_dishes.tsv may.
    QStringList repetitions() const
    {
        QStringList list;
        QMap<std::tuple<QString, QString, QString>, QList<int>> days;   // (part, season, card): its days
        for (const MenuLine& line : m_menu)
            if (!m_daily.contains(line.card))
                days[{line.part, line.season, line.card}].append(line.day);
        // A diet's dishes in place of the excluded ones, as its menu serves them; one in place of a dish served
        // daily may be served daily.
        QSet<QString> onMenu;
        for (const MenuLine& line : m_menu)
            onMenu.insert(line.card);
        for (auto menu = m_menus.cbegin(); menu != m_menus.cend(); ++menu) {
            if (menu.key().second.isEmpty())
                continue;
            QSet<QString> placed;   // season, day, card
            for (const MenuLine& line : menu.value()) {
                const QString key = QStringList{line.season, QString::number(line.day), line.card}.join(QLatin1Char('|'));
                if (!onMenu.contains(line.card) && !m_dailySubstitutes.contains(line.card) && !placed.contains(key)) {
                    days[{line.part + QLatin1Char('/') + menu.key().second, line.season, line.card}].append(line.day);
                    placed.insert(key);
                }
            }
        }
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            const QList<int>& d = it.value();
            for (int i = 0; i < d.size(); ++i)
                for (int j = i + 1; j < d.size(); ++j) {
                    const int apart = std::abs(d[i] - d[j]), around = std::min(apart, kDays - apart);
                    if (around <= 2) {
                        const auto& [part, season, card] = it.key();
                        list << QStringLiteral("%1 %2: карта %3 «%4» в дни %5 и %6 (повтор ближе чем через два дня)")
                                    .arg(part, season, card, m_cards[m_index.value(card)].name)
                                    .arg(d[i])
                                    .arg(d[j]);
                    }
                }
        }
        return list;
    }

    // The value of an expression at the tables' present values (a turn's columns stand at them).
    double presentValue(const Linear& e) const
    {
        double v = e.constant;
        for (const auto& [column, coefficient] : e.terms)
            v += coefficient * m_present.value(column);
        return v;
    }

    void read()
    {
        const Table products(m_folder, QStringLiteral("products/products.tsv"));
        for (int i = 0; i < products.size(); ++i)
            m_products.insert(products.text(i, QStringLiteral("name")),
                              {products.number(i, QStringLiteral("kcal")), products.number(i, QStringLiteral("protein")),
                               products.number(i, QStringLiteral("fat")), products.number(i, QStringLiteral("carbohydrate")),
                               products.text(i, QStringLiteral("norm_key")), products.number(i, QStringLiteral("rule")) == 1,
                               products.number(i, QStringLiteral("rule")) > 0 ? int(products.number(i, QStringLiteral("rule"))) - 1 : 3});
        const Table cards(m_folder, QStringLiteral("collection/cards.tsv"));
        for (int i = 0; i < cards.size(); ++i) {
            Card c;
            c.number = cards.text(i, QStringLiteral("number"));
            c.name = cards.text(i, QStringLiteral("name"));
            c.dishClass = cards.text(i, QStringLiteral("portion"));
            m_index.insert(c.number, int(m_cards.size()));
            m_byName.insert(c.name, c.number);
            m_cards.append(c);
        }
        const Table rows(m_folder, QStringLiteral("collection/card_rows.tsv"));
        for (int i = 0; i < rows.size(); ++i) {
            Row r;
            r.ingredient = rows.text(i, QStringLiteral("ingredient"));
            r.gross = rows.number(i, QStringLiteral("gross")), r.net = rows.number(i, QStringLiteral("net"));
            r.dish = rows.number(i, QStringLiteral("dish")) != 0;
            r.start = r.net;
            m_cards[m_index.value(rows.text(i, QStringLiteral("number")))].rows.append(r);
            if (r.dish)
                m_nested.insert(r.ingredient);
        }
        const Table outputs(m_folder, QStringLiteral("collection/outputs.tsv"));
        for (int i = 0; i < outputs.size(); ++i)
            for (int a = 0; a < 4; ++a)
                m_cards[m_index.value(outputs.text(i, QStringLiteral("number")))].output[a] =
                    m_cards[m_index.value(outputs.text(i, QStringLiteral("number")))].startOutput[a] = outputs.number(i, kAgeColumns[a]);
        // A stay's menu serves its dishes in portions of its own, where the stay's table gives them.
        if (m_stay && !m_stayAnew)
            for (const auto& [number, grams] : StayOutputs(m_folder, m_stay->key).asKeyValueRange()) {
                if (!m_index.contains(number))
                    fail(QStringLiteral("stay_outputs.tsv: нет карты %1").arg(number));
                Card& c = m_cards[m_index.value(number)];
                for (int a = 0; a < 4; ++a)
                    c.output[a] = c.startOutput[a] = grams.value(a);
            }
        const Table classes(m_folder, QStringLiteral("collection/classes.tsv"));
        for (int i = 0; i < classes.size(); ++i) {
            DishClass k;
            k.kcalMin = classes.number(i, QStringLiteral("kcal_min"));
            k.kcalMax = classes.number(i, QStringLiteral("kcal_max"));
            k.netMin = classes.number(i, QStringLiteral("net_min"));
            k.netMax = classes.number(i, QStringLiteral("net_max"));
            k.hasMasses = !classes.text(i, QStringLiteral("g_1_3_min")).isEmpty();
            for (int a = 0; a < 4 && k.hasMasses; ++a) {
                k.massMin[a] = classes.number(i, kAgeColumns[a] + QStringLiteral("_min"));
                k.massMax[a] = classes.number(i, kAgeColumns[a] + QStringLiteral("_max"));
            }
            m_classes.insert(classes.text(i, QStringLiteral("class")), k);
        }
        for (const Card& c : m_cards)
            if (!m_classes.contains(c.dishClass))
                fail(QStringLiteral("classes.tsv: нет класса %1 (карта %2)").arg(c.dishClass, c.number));
        const Table limits(m_folder, QStringLiteral("collection/row_limits.tsv"));
        for (int i = 0; i < limits.size(); ++i) {
            const QPair<QString, QString> key{limits.text(i, QStringLiteral("number")), limits.text(i, QStringLiteral("ingredient"))};
            if (!limits.text(i, QStringLiteral("max_net")).isEmpty())
                m_rowLimits.insert(key, limits.number(i, QStringLiteral("max_net")));
            if (!limits.text(i, QStringLiteral("min_net")).isEmpty())
                m_rowFloors.insert(key, limits.number(i, QStringLiteral("min_net")));
        }
        const Table kinds(m_folder, QStringLiteral("collection/row_kinds.tsv"));
        for (int i = 0; i < kinds.size(); ++i)
            m_rowKinds.insert(kinds.text(i, QStringLiteral("ingredient")), kinds.text(i, QStringLiteral("kind")));
        const Table ranges(m_folder, QStringLiteral("collection/row_ranges.tsv"));
        for (int i = 0; i < ranges.size(); ++i) {
            const QPair<double, double> range{ranges.number(i, QStringLiteral("min_net")), ranges.number(i, QStringLiteral("max_net"))};
            const QString kind = ranges.text(i, QStringLiteral("kind"));
            if (ranges.text(i, QStringLiteral("number")).isEmpty())
                m_kindRanges.insert({ranges.text(i, QStringLiteral("class")), kind}, range);
            else
                m_cardKindRanges.insert({ranges.text(i, QStringLiteral("number")), kind}, range);
        }
        const Table portions(m_folder, QStringLiteral("collection/portion_ranges.tsv"));
        for (int i = 0; i < portions.size(); ++i) {
            QList<QPair<double, double>> byAge;
            for (int a = 0; a < 4; ++a)
                byAge.append({portions.number(i, kAgeColumns[a] + QStringLiteral("_min")), portions.number(i, kAgeColumns[a] + QStringLiteral("_max"))});
            if (portions.text(i, QStringLiteral("number")).isEmpty())
                m_classPortions.insert(portions.text(i, QStringLiteral("class")), byAge);
            else
                m_cardPortions.insert(portions.text(i, QStringLiteral("number")), byAge);
        }
        // A stay's model holds the stay's menu alone.
        for (const QString& part : parts())
            for (const CycleMenuLine& cycle : m_stayLines && m_stay ? *m_stayLines : CycleMenuLines(m_folder, part, m_stay ? &*m_stay : nullptr)) {
                MenuLine line{part, cycle.season, cycle.meal, cycle.card, cycle.day.section(QLatin1Char(' '), -1).toInt()};
                if (line.day < 1 || line.day > kDays)
                    fail(QStringLiteral("menus.tsv: %1 вне цикла из %2 дней").arg(cycle.day).arg(kDays));
                if (!m_index.contains(line.card))
                    fail(QStringLiteral("menus.tsv: нет карты %1").arg(line.card));
                m_menu.append(line);
                if (!m_seasons.contains(line.season))
                    m_seasons.append(line.season);
                if (!m_meals[line.part].contains(line.meal))
                    m_meals[line.part].append(line.meal);
            }
        const Table daily(m_folder, QStringLiteral("menus/daily_dishes.tsv"));
        for (int i = 0; i < daily.size(); ++i)
            m_daily.insert(daily.text(i, QStringLiteral("card")));
        const Table sets(m_folder, QStringLiteral("act/food_sets.tsv"));
        for (const QString& column : {QStringLiteral("kindergarten_group"), QStringLiteral("school_group")}) {
            for (int i = 0; i < sets.size(); ++i) {
                const QString group = sets.text(i, column);
                if (group.isEmpty())
                    continue;
                Group& g = m_groups[column][group];
                // A group named on several lines has the first line's norm.
                if (g.keys.isEmpty())
                    for (int a = 0; a < 4; ++a)
                        g.norm[a] = sets.number(i, kAgeColumns[a]);
                g.keys.insert(sets.text(i, QStringLiteral("norm_key")));
            }
        }
        const Table outside(m_folder, QStringLiteral("act/groups_outside.tsv"));
        for (int i = 0; i < outside.size(); ++i) {
            const QString part = outside.text(i, QStringLiteral("part")), group = outside.text(i, QStringLiteral("group"));
            if (m_stay && part != m_stay->part)
                continue;
            const QString column = part == kKindergarten ? QStringLiteral("kindergarten_group") : QStringLiteral("school_group");
            // A group a diet leaves outside by its nature (the sugar of the diabetic diet) is named with the diet, as is
            // a meal's share of the day ("доля" and the meal) its menu cannot hold.
            const QString diet = outside.header().contains(QStringLiteral("diet")) ? outside.text(i, QStringLiteral("diet")) : QString();
            const bool share = !diet.isEmpty() && group.startsWith(QStringLiteral("доля ")) && m_meals.value(part).contains(group.mid(5));
            if (!m_groups.value(column).contains(group) && !share)
                fail(QStringLiteral("groups_outside.tsv: у части %1 нет группы норм «%2»").arg(part, group));
            m_groupsOutside.insert({diet.isEmpty() ? part : part + QLatin1Char('/') + diet, group});
        }
        const Table needs(m_folder, QStringLiteral("act/needs.tsv"));
        for (int i = 0; i < needs.size(); ++i) {
            const int a = int(kAgeNames.indexOf(needs.text(i, QStringLiteral("age"))));
            m_needs[a][0] = needs.number(i, QStringLiteral("kcal"));
            m_needs[a][1] = needs.number(i, QStringLiteral("protein"));
            m_needs[a][2] = needs.number(i, QStringLiteral("fat"));
            m_needs[a][3] = needs.number(i, QStringLiteral("carbohydrate"));
        }
        const Table distribution(m_folder, QStringLiteral("act/distribution.tsv"));
        for (int i = 0; i < distribution.size(); ++i)
            m_distribution.insert({distribution.text(i, QStringLiteral("kind")), distribution.text(i, QStringLiteral("meal"))},
                                  {distribution.number(i, QStringLiteral("min")), distribution.number(i, QStringLiteral("max"))});
        const Table collection(m_folder, QStringLiteral("collection/collection.tsv"));
        for (int i = 0; i < collection.size(); ++i) {
            if (collection.text(i, QStringLiteral("key")) == QLatin1String("menu_share_kindergarten"))
                m_menuShares.insert(kKindergarten, collection.number(i, QStringLiteral("value")));
            if (collection.text(i, QStringLiteral("key")) == QLatin1String("menu_share_school"))
                m_menuShares.insert(QStringLiteral("Школа"), collection.number(i, QStringLiteral("value")));
        }
        if (m_menuShares.size() != 2)
            fail(QStringLiteral("collection.tsv: нет долей суток menu_share_kindergarten и menu_share_school"));
        if (m_stay) {
            m_menuShares.insert(m_stay->part, m_stay->share);
            // The groups a stay's menu cannot bring within their norms, each with its reason.
            for (const StayGroupOutside& g : StayGroupsOutside(m_folder))
                if (g.stay == m_stay->key && !m_stayAnew)
                    m_groupsOutside.insert({m_stay->part, g.group});
        }
        const Table held(m_folder, QStringLiteral("act/nutrients_held.tsv"));
        const QStringList nutrientColumns = {QStringLiteral("kcal"), QStringLiteral("protein"), QStringLiteral("fat"), QStringLiteral("carbohydrate")};
        for (int i = 0; i < held.size(); ++i) {
            const int a = int(kAgeNames.indexOf(held.text(i, QStringLiteral("age")))), n = int(nutrientColumns.indexOf(held.text(i, QStringLiteral("nutrient"))));
            if (a < 0 || n < 0 || !agesOf(held.text(i, QStringLiteral("part"))).contains(a))
                fail(QStringLiteral("nutrients_held.tsv, строка %1: нет такой части, возраста или показателя").arg(i + 2));
            // A figure of a diet's menu is named with the diet.
            const QString diet = held.header().contains(QStringLiteral("diet")) ? held.text(i, QStringLiteral("diet")) : QString();
            const QString part = held.text(i, QStringLiteral("part"));
            m_held[{diet.isEmpty() ? part : part + QLatin1Char('/') + diet, a, n}] = held.number(i, QStringLiteral("held"));
        }
        const Table ceilings(m_folder, QStringLiteral("act/protein_ceiling.tsv"));
        for (int i = 0; i < ceilings.size(); ++i) {
            const int a = int(kAgeNames.indexOf(ceilings.text(i, QStringLiteral("age"))));
            if (a < 0)
                fail(QStringLiteral("protein_ceiling.tsv, строка %1: нет такого возраста").arg(i + 2));
            m_leastProtein[a] = ceilings.number(i, QStringLiteral("least"));
            m_leastProteinMenus[a] = ceilings.number(i, QStringLiteral("least_menus"));
            m_proteinCeiling[a] = ceilings.number(i, QStringLiteral("ceiling"));
        }
        readDiets();
        makeCopies();
    }

    // A diet's copy of a card (menus/diet_substitutes.tsv, made "base") holds its base card's products, each one
    // the diet excludes in the place act/diet_replacements.tsv gives it (a card's own line before the diet's; none:
    // the row is left out), each nested dish the diet excludes as the diet's copy of it; the base card's own limits
    // and ranges (collection/row_limits.tsv, row_ranges.tsv, portion_ranges.tsv) are the copy's, of its products
    // by the replacement's factor. A copy whose products are not these is a fault, made anew by a solve from its base
    // card's rows and outputs.
    void makeCopies()
    {
        // (diet, base card or "" for every card, ingredient): replacement, factor; a card's own line before the diet's.
        QMap<std::tuple<QString, QString, QString>, QPair<QString, double>> replacements;
        const Table table(m_folder, QStringLiteral("act/diet_replacements.tsv"));
        for (int i = 0; i < table.size(); ++i)
            replacements.insert({table.text(i, QStringLiteral("diet")), table.text(i, QStringLiteral("card")), table.text(i, QStringLiteral("ingredient"))},
                                {table.text(i, QStringLiteral("replacement")), table.number(i, QStringLiteral("factor"))});
        QHash<QPair<QString, QString>, QString> copyNames;   // (diet, base card name): the copy's name
        QList<std::tuple<QString, int, int>> copies;             // diet, base, copy
        const Table subs(m_folder, QStringLiteral("menus/diet_substitutes.tsv"));
        for (int i = 0; i < subs.size(); ++i) {
            if (subs.text(i, QStringLiteral("made")) != QLatin1String("base"))
                continue;
            const QString diet = subs.text(i, QStringLiteral("diet")), number = subs.text(i, QStringLiteral("card")), copy = subs.text(i, QStringLiteral("substitute"));
            if (!m_index.contains(number) || !m_index.contains(copy))
                fail(QStringLiteral("diet_substitutes.tsv, строка %1: нет карты %2 или %3").arg(i + 2).arg(number, copy));
            copyNames.insert({diet, m_cards[m_index.value(number)].name}, m_cards[m_index.value(copy)].name);
            copies.append({diet, m_index.value(number), m_index.value(copy)});
        }
        for (const auto& [diet, baseIndex, copyIndex] : copies) {
            const Card& base = m_cards[baseIndex];
            Card& copy = m_cards[copyIndex];
            if (base.base >= 0)
                fail(QStringLiteral("diet_substitutes.tsv: карта %1 сама копия другой карты").arg(base.number));
            QList<Row> rows;
            for (int i = 0; i < base.rows.size(); ++i) {
                Row r = base.rows[i];
                r.from = {{i, 1.0}};
                r.variable = -1;
                if (r.dish && copyNames.contains({diet, r.ingredient})) {
                    r.ingredient = copyNames.value({diet, r.ingredient});
                } else if (auto replaced = replacements.constFind({diet, base.number, r.ingredient});
                           replaced != replacements.cend() || (replaced = replacements.constFind({diet, QString(), r.ingredient})) != replacements.cend()) {
                    if (replaced->first.isEmpty())
                        continue;
                    if (!r.dish && !m_products.contains(replaced->first))
                        fail(QStringLiteral("diet_replacements.tsv: нет продукта «%1»").arg(replaced->first));
                    r.ingredient = replaced->first;
                    r.from = {{i, replaced->second}};
                }
                // Two rows the diet replaces by one product (bread and breadcrumbs) are one row of it.
                const auto same = std::find_if(rows.begin(), rows.end(), [&](const Row& other) { return other.ingredient == r.ingredient && other.dish == r.dish; });
                if (same != rows.end())
                    same->from += r.from;
                else
                    rows.append(r);
            }
            // The copy holds these products; the solve sets their grams as it sets any card's, within the copy's own
            // rules and its base card's. A copy whose products are others is made anew from its base card.
            copy.base = baseIndex;
            const auto products = [](const QList<Row>& list) {
                QStringList names;
                for (const Row& r : list)
                    names << r.ingredient + (r.dish ? QStringLiteral(" (блюдо)") : QString());
                return names;
            };
            if (products(copy.rows) == products(rows)) {
                for (int i = 0; i < rows.size(); ++i)
                    copy.rows[i].from = rows[i].from;
            } else {
                m_drifted << QStringLiteral("карта %1 «%2»: продукты не те, что дает карта %3 с заменами диеты «%4» (%5)")
                                 .arg(copy.number, copy.name, base.number, diet, products(rows).join(QStringLiteral(", ")));
                copy.rows = rows;
                followBase(copy);
            }
            // The base card's own limits and ranges, of the products as the copy holds them.
            for (const Row& r : copy.rows) {
                if (r.from.size() != 1)
                    continue;
                const QString from = base.rows[r.from.front().first].ingredient;
                const double factor = r.from.front().second;
                for (auto* limits : {&m_rowLimits, &m_rowFloors})
                    if (const auto limit = limits->constFind({base.number, from}); limit != limits->cend())
                        limits->insert({copy.number, r.ingredient}, *limit * factor);
                if (const auto range = m_cardKindRanges.constFind({base.number, from}); range != m_cardKindRanges.cend())
                    m_cardKindRanges.insert({copy.number, r.ingredient}, {range->first * factor, range->second * factor});
            }
            QList<QPair<QString, QPair<double, double>>> kinds;
            for (auto range = m_cardKindRanges.cbegin(); range != m_cardKindRanges.cend(); ++range)
                if (range.key().first == base.number && !m_products.contains(range.key().second))
                    kinds.append({range.key().second, range.value()});
            for (const auto& [kind, range] : kinds)
                m_cardKindRanges.insert({copy.number, kind}, range);
            if (m_cardPortions.contains(base.number))
                m_cardPortions.insert(copy.number, m_cardPortions.value(base.number));
        }
    }

    // A copy's rows and outputs made from its base card's as they stand now.
    void followBase(Card& copy) const
    {
        const Card& base = m_cards[copy.base];
        for (Row& r : copy.rows) {
            double net = 0, gross = 0, start = 0;
            for (const auto& [index, factor] : r.from) {
                const Row& from = base.rows[index];
                net += from.net * factor, gross += from.gross * factor, start += from.start * factor;
            }
            // To a thousandth, as the tables hold a dose (the ascorbic acid of a drink).
            const auto round3 = [](double v) { return std::round(v * 1000) / 1000; };
            r.net = round3(net), r.gross = round3(gross), r.start = round3(start);
        }
        for (int a = 0; a < 4; ++a)
            copy.output[a] = base.output[a], copy.startOutput[a] = base.startOutput[a];
    }
    // What each diet excludes, the diets the menus serve and each diet's menu (act/diet_exclusions.tsv,
    // act/eater_types.tsv, menus/diet_substitutes.tsv), as the package writer serves them.
    void readDiets()
    {
        struct Exclusions {
            QSet<QString> products, normKeys, classes;
        };
        QHash<QString, Exclusions> exclusions;
        const Table table(m_folder, QStringLiteral("act/diet_exclusions.tsv"));
        for (int i = 0; i < table.size(); ++i) {
            Exclusions& e = exclusions[table.text(i, QStringLiteral("diet"))];
            const QString kind = table.text(i, QStringLiteral("kind")), what = table.text(i, QStringLiteral("what"));
            (kind == QLatin1String("product") ? e.products : kind == QLatin1String("norm_key") ? e.normKeys : e.classes).insert(what);
        }
        const std::function<bool(const QString&, const QString&, int)> excluded = [&](const QString& diet, const QString& number, int depth) {
            const Exclusions& e = exclusions[diet];
            const Card& c = m_cards[m_index.value(number)];
            if (e.classes.contains(c.dishClass))
                return true;
            for (const Row& r : c.rows)
                if (r.dish ? depth < 20 && excluded(diet, m_byName.value(r.ingredient), depth + 1)
                           : e.products.contains(r.ingredient) || e.normKeys.contains(m_products.value(r.ingredient).normKey))
                    return true;
            return false;
        };
        QHash<QPair<QString, QString>, QString> substitutes;   // (diet, card): substitute
        const Table subs(m_folder, QStringLiteral("menus/diet_substitutes.tsv"));
        for (int i = 0; i < subs.size(); ++i) {
            substitutes.insert({subs.text(i, QStringLiteral("diet")), subs.text(i, QStringLiteral("card"))}, subs.text(i, QStringLiteral("substitute")));
            if (m_daily.contains(subs.text(i, QStringLiteral("card"))))
                m_dailySubstitutes.insert(subs.text(i, QStringLiteral("substitute")));
        }
        for (const QString& part : {kKindergarten, QStringLiteral("Школа")})
            m_diets[part] = {QString()};
        const Table types(m_folder, QStringLiteral("act/eater_types.tsv"));
        for (int i = 0; i < types.size(); ++i) {
            const QString part = types.text(i, QStringLiteral("part")), diet = types.text(i, QStringLiteral("diet")), share = types.text(i, QStringLiteral("share"));
            const bool served = share.isEmpty() || share.toDouble() == menuShare(part);
            if (!diet.isEmpty() && served && !m_diets[part].contains(diet))
                m_diets[part].append(diet);
        }
        for (auto part = m_diets.cbegin(); part != m_diets.cend(); ++part)
            for (const QString& diet : part.value()) {
                QList<MenuLine>& lines = m_menus[{part.key(), diet}];
                QSet<QString> placed;
                for (const MenuLine& line : m_menu) {
                    if (line.part != part.key())
                        continue;
                    if (diet.isEmpty() || !excluded(diet, line.card, 0)) {
                        lines.append(line);
                        continue;
                    }
                    const QString substitute = substitutes.value({diet, line.card});
                    if (substitute.isEmpty() || !m_index.contains(substitute))
                        fail(QStringLiteral("diet_substitutes.tsv: нет замены карты %1 для диеты «%2»").arg(line.card, diet));
                    const QString key = QStringList{line.season, QString::number(line.day), line.meal, substitute}.join(QLatin1Char('|'));
                    if (placed.contains(key))
                        continue;
                    placed.insert(key);
                    MenuLine served = line;
                    served.card = substitute;
                    lines.append(served);
                }
            }
    }

public:
    // The ceilings of act/protein_ceiling.tsv: the least protein the food sets allow as the tables stand now,
    // rounded to a tenth of a gram; the ceiling 5 % of the need above the least the shipped dishes allow
    // (`least_menus`, which --least-protein-menus gives and the reference tests check), never below the food sets'.
    QStringList ceilingFaults() const
    {
        QStringList list;
        for (const QString& part : {kKindergarten, QStringLiteral("Школа")})
            for (int age : agesOf(part)) {
                const double least = std::round(leastProtein(part, age) * 10) / 10;
                const double ceiling = m_leastProteinMenus[age] + m_needs[age][1] * 0.05;
                if (std::abs(least - m_leastProtein[age]) > 1e-6 || std::abs(ceiling - m_proteinCeiling[age]) > 1e-6 ||
                    m_leastProteinMenus[age] < least)
                    list << QStringLiteral("protein_ceiling.tsv, %1 лет: наименьший белок, который допускают наборы продуктов, %2 г, "
                                           "потолок %3 г при наименьшем белке блюд меню %4 г (в таблице %5 и %6 г)")
                                .arg(kAgeNames[age])
                                .arg(least, 0, 'f', 1)
                                .arg(ceiling, 0, 'f', 2)
                                .arg(m_leastProteinMenus[age], 0, 'f', 1)
                                .arg(m_leastProtein[age], 0, 'f', 1)
                                .arg(m_proteinCeiling[age], 0, 'f', 2);
            }
        return list;
    }

private:
    struct Group {
        QSet<QString> keys;
        double norm[4] = {0, 0, 0, 0};
    };

    QString m_folder;
    std::optional<StayMenu> m_stay;   // the stay whose menu the model holds; none: the full-day menus
    bool m_stayAnew = false;
    const QList<CycleMenuLine>* m_stayLines = nullptr;
    QHash<QString, Product> m_products;
    QList<Card> m_cards;
    QHash<QString, int> m_index;
    QHash<QString, QString> m_byName;
    QSet<QString> m_nested;   // names of the dishes other cards hold
    QHash<QString, DishClass> m_classes;
    QHash<QPair<QString, QString>, double> m_rowLimits;   // the most and
    QHash<QPair<QString, QString>, double> m_rowFloors;   // the least net grams of single rows
    QHash<QString, QString> m_rowKinds;                                         // product: its row kind, where not its norm key
    QHash<QPair<QString, QString>, QPair<double, double>> m_kindRanges;       // (class, kind): net grams of its rows together
    QHash<QPair<QString, QString>, QPair<double, double>> m_cardKindRanges;   // (card, kind): a card's own range
    QHash<QString, QList<QPair<double, double>>> m_classPortions, m_cardPortions;   // portion by age
    QList<MenuLine> m_menu;
    // The menu each diet of a part is served (the empty diet: the menu itself): its lines less the dishes the
    // diet excludes, with their substitutes on the same day and meal.
    QHash<QPair<QString, QString>, QList<MenuLine>> m_menus;
    QHash<QString, QStringList> m_diets;   // by part: "" and the diets its menus serve
    QSet<QString> m_daily;   // dishes a menu may serve daily: bread, tea, fresh fruit
    QSet<QString> m_dailySubstitutes;   // a diet's dishes in place of those
    QStringList m_seasons;
    QHash<QString, QStringList> m_meals;
    QHash<QString, QMap<QString, Group>> m_groups;   // by the food-set column
    double m_needs[4][4] = {};
    QHash<QPair<QString, QString>, QPair<double, double>> m_distribution;
    QHash<QString, double> m_menuShares;
    QSet<QPair<QString, QString>> m_groupsOutside;   // (part, group) of act/groups_outside.tsv
    double m_leastProtein[4] = {}, m_leastProteinMenus[4] = {}, m_proteinCeiling[4] = {};   // g a full day, act/protein_ceiling.tsv
    std::map<std::tuple<QString, int, int>, double> m_held;   // (part or part/diet, age, nutrient): a full day's figure held outside its rule
    QSet<QString> m_loose;   // cards whose nets may fall further (none by default)
    QStringList m_drifted;   // the diets' copies whose products are not those made from their base cards
    QSet<QString> m_keptRows;   // cards whose rows a solve leaves as they are
    QSet<QString> m_keptOutputs;   // cards whose outputs it leaves as they are
    bool m_contents = false;
    bool m_keep = false;   // the rules over the menus and classes bind
public:
    bool m_seekLeastProtein = false;   // the turns seek the least protein, every output free within its portions
private:
public:
    bool m_close = false;  // the turns aim just inside the rules, not well inside them
    // Each output inside its portions, rising with age.
    void scaleOutputsIntoRanges()
    {
        for (Card& c : m_cards) {
            if (m_keptRows.contains(c.number))
                continue;
            for (int a = 0; a < 4; ++a) {
                const auto [low, high] = portionRange(c, a);
                c.output[a] = std::clamp(c.output[a], std::ceil(low), std::floor(high));
            }
            for (int a : {0, 2})
                if (c.output[a] > c.output[a + 1]) {
                    const auto [low, high] = portionRange(c, a + 1);
                    c.output[a + 1] = std::min(std::floor(high), c.output[a]);
                    c.output[a] = std::min(c.output[a], c.output[a + 1]);
                }
            for (int a = 0; a < 4; ++a)
                c.startOutput[a] = c.output[a];
        }
    }
private:
    QSet<QString> m_portionsAmiss;
    QHash<int, double> m_present;   // a turn's columns at the tables' present values

public:
    // A card whose rows together lie outside its class's net range is first scaled whole to just inside
    // it, its proportions kept; the bounds of the solve then lie around the scaled rows.
    void scaleIntoNetRanges()
    {
        for (Card& c : m_cards) {
            const DishClass& k = m_classes.value(c.dishClass);
            const double net = cardNet(c);
            if (m_keptRows.contains(c.number) || net <= 0 || (net >= k.netMin && net <= k.netMax))
                continue;
            const double target = net < k.netMin ? std::min(k.netMin + 4, (k.netMin + k.netMax) / 2) : std::max(k.netMax - 4, (k.netMin + k.netMax) / 2);
            for (Row& r : c.rows) {
                if (fixedRow(c, r))
                    continue;
                r.net = round2(r.net * target / net);
                r.gross = round2(r.gross * target / net);
                r.start = r.net;
            }
        }
    }

    // The rows of a kind outside the kind's range in their card are first scaled together to just inside it.
    void scaleKindsIntoRanges()
    {
        for (Card& c : m_cards) {
            if (m_keptRows.contains(c.number))
                continue;
            const QMap<QString, double> sums = kindSums(c);
            for (auto kind = sums.cbegin(); kind != sums.cend(); ++kind) {
                const auto range = kindRange(c, kind.key());
                if (!range || kind.value() <= 0 || (kind.value() >= range->first && kind.value() <= range->second))
                    continue;
                const double margin = std::min((range->second - range->first) / 4, 0.5);
                const double target = kind.value() < range->first ? range->first + margin : range->second - margin;
                for (Row& r : c.rows)
                    if (kindsOf(c, r).contains(kind.key()) && !r.dish && !fixedRow(c, r)) {
                        r.net = round2(r.net * target / kind.value());
                        r.gross = round2(r.gross * target / kind.value());
                        r.start = r.net;
                    }
            }
        }
    }

    // Cards outside their class's energy range may lose more of their heaviest rows.
    void loosenImplausibleCards()
    {
        for (const Card& c : m_cards) {
            const DishClass& k = m_classes.value(c.dishClass);
            const double kcal = cardValue(c.number, [](const Product& p) { return p.kcal; });
            if (kcal < k.kcalMin || kcal > k.kcalMax)
                m_loose.insert(c.number);
        }
    }
};

}  // namespace

QStringList CheckReferenceData(const QString& dataFolder)
{
    const ReferenceModel model(dataFolder);
    QStringList faults = model.ceilingFaults() + model.faults() + model.implausibilities();
    // Each stay's menu with its own portions and named groups, as the full-day menus.
    for (const StayMenu& stay : StayMenus(dataFolder)) {
        const ReferenceModel stayModel(dataFolder, stay);
        for (const QString& line : stayModel.faults(stay.part) + stayModel.implausibilities())
            faults << QStringLiteral("режим «%1»: %2").arg(stay.key, line);
    }
    return faults;
}

namespace {

// The season and the age a solved reason names, where it quotes a figure: the reason is true of that season's
// menu and that age. A reason naming none (no dish of the stay's meals holds the group) holds for every one.
QString reasonSeason(const QString& reason)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(осенне-зимний|весенне-летний)")).match(reason);
    return m.hasMatch() ? QLatin1Char('(') + m.captured(1) + QLatin1Char(')') : QString();
}
QString reasonAge(const QString& reason)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+-\\d+) лет")).match(reason);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

QStringList SolveStayMenus(const QString& dataFolder)
{
    QString outputs = QStringLiteral("stay\tnumber\tg_1_3\tg_3_7\tg_7_11\tg_12_18\n");
    QString outside = QStringLiteral("stay\tseason\tage\tgroup\treason\n");
    QString menus = QStringLiteral("stay\tseason\tday\tmeal\tcard\n");
    QStringList faults;
    // The portions of a stay's menu, solved until every rule holds but those named: the named and the portions.
    struct Solved {
        QList<StayGroupOutside> named;
        QString outputs;
        QStringList faults;
    };
    const auto solvePortions = [&](const StayMenu& stay, const QList<CycleMenuLine>& lines, QList<StayGroupOutside> named) -> std::optional<Solved> {
        ReferenceModel model(dataFolder, stay, true, &lines);
        model.keepAllButStayPortions();
        // What no choice of dishes and no portions reach is named first, then what these dishes cannot reach; then
        // the turns bring the rest within their rules, and a group they cannot bring while the rest holds is named
        // where it stands.
        model.nameOutside(named);
        named += model.unreachableGroups();
        for (const StayGroupOutside& g : named)
            std::fprintf(stderr, "%s: недостижима %s — %s\n", qPrintable(stay.key), qPrintable(g.group), qPrintable(g.reason));
        model.nameOutside(named);
        for (int round = 0; round < 40; ++round) {
            for (int turn = 0; turn < 30 && !model.faults(stay.part).isEmpty(); ++turn) {
                QString why;
                model.m_close = turn >= 15;
                if (!model.solveTurn(false, &why)) {
                    faults << why;
                    return std::nullopt;
                }
                std::fprintf(stderr, "%s, ход %d: нарушений %lld\n", qPrintable(stay.key), turn + 1, static_cast<long long>(model.faults(stay.part).size()));
            }
            model.m_close = false;
            const QList<StayGroupOutside> left = model.groupsStillOutside().mid(0, 1);
            for (const StayGroupOutside& g : left)
                std::fprintf(stderr, "%s: вне нормы %s — %s\n", qPrintable(stay.key), qPrintable(g.group), qPrintable(g.reason));
            if (left.isEmpty())
                break;
            named += left;
            model.nameOutside(left);
        }
        Solved solved{model.asTheMenuStands(model.stillNamed(named)), model.stayOutputLines(), {}};
        for (const QString& line : model.faults(stay.part) + model.implausibilities())
            solved.faults << QStringLiteral("режим «%1»: %2").arg(stay.key, line);
        return solved;
    };
    for (const StayMenu& stay : StayMenus(dataFolder)) {
        // The stay's dishes are chosen first, from the full day's dishes at its meals and those it may move there.
        const QList<CycleMenuLine> fullDay = CycleMenuLines(dataFolder, stay.part, &stay, false);
        QList<StayGroupOutside> outOfReach;
        const QList<CycleMenuLine> chosen = ReferenceModel(dataFolder, stay, true, &fullDay).chooseStayDishes(&outOfReach);
        // The choice holds each rule at the portions it gives each serving; the one portion of a dish over the
        // cycle, the rounding of the servings and a meal's share of the day may leave more outside than the full
        // day's dishes of the stay's meals do: the menu is the one of the two that leaves fewer outside.
        std::optional<Solved> best = solvePortions(stay, chosen, outOfReach);
        if (!best)
            return faults;
        QList<CycleMenuLine> lines = chosen;
        if (!best->named.isEmpty()) {
            const std::optional<Solved> full = solvePortions(stay, fullDay, outOfReach);
            if (!full)
                return faults;
            std::fprintf(stderr, "%s: вне пределов с выбранными блюдами %lld, с блюдами полного дня %lld\n", qPrintable(stay.key),
                         static_cast<long long>(best->named.size()), static_cast<long long>(full->named.size()));
            if (full->faults.size() < best->faults.size() || (full->faults.size() == best->faults.size() && full->named.size() < best->named.size())) {
                best = full;
                lines = fullDay;
            }
        }
        faults << best->faults;
        for (const CycleMenuLine& line : lines)
            menus += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(stay.key, line.season, line.day, line.meal, line.card);
        outputs += best->outputs;
        for (const StayGroupOutside& g : best->named)
            outside += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(g.stay, reasonSeason(g.reason), reasonAge(g.reason), g.group, g.reason);
    }
    if (!faults.isEmpty())
        return faults;
    ReferenceModel writer(dataFolder);
    QString error;
    if (!writer.saveTable(QStringLiteral("menus/stay_menus.tsv"), menus, &error) || !writer.saveTable(QStringLiteral("menus/stay_outputs.tsv"), outputs, &error) ||
        !writer.saveTable(QStringLiteral("menus/stay_groups_outside.tsv"), outside, &error))
        return {error};
    return {};
}

QStringList ReasonStayMenus(const QString& dataFolder, QStringList* within)
{
    QList<StayGroupOutside> rows = StayGroupsOutside(dataFolder);
    QSet<QString> stays;
    for (const StayMenu& stay : StayMenus(dataFolder)) {
        stays.insert(stay.key);
        QList<StayGroupOutside> named;
        for (const StayGroupOutside& g : rows)
            if (g.stay == stay.key)
                named << g;
        named = ReferenceModel(dataFolder, stay).toldAgain(named, within);
        for (StayGroupOutside& g : rows)
            if (g.stay == stay.key)
                g.reason = named.takeFirst().reason;
    }
    QString outside = QStringLiteral("stay\tseason\tage\tgroup\treason\n");
    for (const StayGroupOutside& g : rows) {
        if (!stays.contains(g.stay))
            return {QStringLiteral("stay_groups_outside.tsv: нет режима «%1»").arg(g.stay)};
        outside += QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(g.stay, g.season, g.age, g.group, g.reason);
    }
    QString error;
    if (!ReferenceModel(dataFolder).saveTable(QStringLiteral("menus/stay_groups_outside.tsv"), outside, &error))
        return {error};
    return {};
}

QStringList LeastProtein(const QString& dataFolder)
{
    const ReferenceModel model(dataFolder);
    QStringList lines;
    for (const QString& part : {kKindergarten, QStringLiteral("Школа")})
        for (int age : agesOf(part)) {
            QStringList amounts;
            const double least = model.leastProtein(part, age, &amounts);
            lines << QStringLiteral("%1 %2: %3 г — %4").arg(part, kAgeNames[age]).arg(least, 0, 'f', 2).arg(amounts.join(QStringLiteral("; ")));
        }
    return lines;
}

QStringList LeastProteinMenus(const QString& dataFolder)
{
    ReferenceModel model(dataFolder);
    if (!model.faults().isEmpty() || model.implausibility() > 0)
        fail(QStringLiteral("таблицы не выдерживают правил; сначала решите их: makepackages --solve DATA_FOLDER"));
    const ReferenceModel present = model;
    const auto total = [](const ReferenceModel& m) {
        double sum = 0;
        for (const QString& part : {kKindergarten, QStringLiteral("Школа")})
            for (const QString& season : m.seasons())
                for (int age : agesOf(part))
                    sum += m.dayProtein(part, season, age) / m.proteinNeed(age);
        return sum;
    };
    // Every rule and range kept as in the turns that follow a solve, every output free within its portions,
    // protein as little as it can be: turns of the rows and of the outputs, bounded around the tables as they
    // stand, until turns bring no less protein. A turn whose rounding breaks a rule is not taken.
    model.keepRules();
    model.m_seekLeastProtein = true;
    ReferenceModel best = model;
    double bestTotal = total(model);
    for (int turn = 0, idle = 0; turn < kTurns && idle < 4; ++turn) {
        QString why;
        if (!model.solveTurn(turn % 2 == 0, &why))
            fail(why);
        const double now = total(model);
        const qsizetype faults = model.faults().size();
        std::fprintf(stderr, "ход %d: нарушений %lld, белок к потребности %.4f\n", turn + 1, static_cast<long long>(faults), now);
        if (faults > 0 || model.implausibility() > 0) {
            model = best;
            ++idle;
            continue;
        }
        idle = now < bestTotal - 1e-4 ? 0 : idle + 1;
        if (now < bestTotal) {
            best = model;
            bestTotal = now;
        }
    }
    QStringList lines;
    for (const QString& part : {kKindergarten, QStringLiteral("Школа")}) {
        for (int age : agesOf(part)) {
            double presentMost = 0, leastMost = 0;
            QString binding = present.seasons().value(0);
            for (const QString& season : present.seasons()) {
                const double was = present.dayProtein(part, season, age), least = best.dayProtein(part, season, age);
                lines << QStringLiteral("%1 %2, %3 лет: белок суток %4 г, наименьший при тех же блюдах %5 г")
                             .arg(part, season, kAgeNames[age])
                             .arg(was, 0, 'f', 2)
                             .arg(least, 0, 'f', 2);
                if (was > presentMost)
                    presentMost = was, binding = season;
                leastMost = std::max(leastMost, least);
            }
            QHash<QString, double> setGrams;
            const double setLeast = present.leastProtein(part, age, nullptr, &setGrams);
            // The least the food sets allow with only the products the part's menus take, in any proportion.
            QSet<QString> own;
            for (const QString& season : present.seasons())
                for (const QString& product : present.dayProducts(part, season, age).keys())
                    own.insert(product);
            QString ownLeast;
            try {
                ownLeast = QStringLiteral("%1 г").arg(present.leastProtein(part, age, nullptr, nullptr, &own), 0, 'f', 2);
            } catch (const std::exception&) {
                ownLeast = QStringLiteral("нет решения");
            }
            lines << QStringLiteral("%1, %2 лет: больший из сезонов %3 г, наименьший при тех же блюдах %4 г, наименьший по наборам продуктов %5 г, "
                                    "по наборам из продуктов меню %6")
                         .arg(part, kAgeNames[age])
                         .arg(presentMost, 0, 'f', 2)
                         .arg(leastMost, 0, 'f', 2)
                         .arg(setLeast, 0, 'f', 2)
                         .arg(ownLeast);
            // By food group, the protein of the season that stands highest against that of the food sets' least,
            // with the products and the dishes that bring it: where the menus stand above the food sets.
            struct Share {
                double now = 0, sets = 0;
                QMultiMap<double, QString> products, setProducts, dishes;   // by protein
            };
            QMap<QString, Share> groups;
            const auto name = [&](const QString& product) {
                const QString group = present.groupOf(part, product);
                return group.isEmpty() ? QStringLiteral("вне групп") : group;
            };
            const auto grams = [](double g, double protein, const QString& what) {
                return QStringLiteral("%1 %2 г, белок %3").arg(what).arg(g, 0, 'f', 1).arg(protein, 0, 'f', 2);
            };
            const QHash<QString, double> was = present.dayProducts(part, binding, age);
            for (auto p = was.cbegin(); p != was.cend(); ++p) {
                const double protein = p.value() * present.productProtein(p.key()) / 100;
                groups[name(p.key())].now += protein;
                groups[name(p.key())].products.insert(protein, grams(p.value(), protein, p.key()));
            }
            for (auto p = setGrams.cbegin(); p != setGrams.cend(); ++p) {
                const double protein = p.value() * present.productProtein(p.key()) / 100;
                groups[name(p.key())].sets += protein;
                groups[name(p.key())].setProducts.insert(protein, grams(p.value(), protein, p.key()));
            }
            for (const auto& [card, products] : present.dayDishes(part, binding, age)) {
                QHash<QString, double> byGroup;
                for (auto p = products.cbegin(); p != products.cend(); ++p)
                    byGroup[name(p.key())] += p.value() * present.productProtein(p.key()) / 100;
                for (auto g = byGroup.cbegin(); g != byGroup.cend(); ++g)
                    groups[g.key()].dishes.insert(g.value(), QStringLiteral("%1 «%2» %3").arg(card, present.cardName(card)).arg(g.value(), 0, 'f', 2));
            }
            const auto largest = [](const QMultiMap<double, QString>& map, int count) {
                QStringList list;
                for (auto it = map.cend(); it != map.cbegin() && list.size() < count;) {
                    --it;
                    if (it.key() >= 0.05)
                        list << it.value();
                }
                return list.join(QStringLiteral("; "));
            };
            QMultiMap<double, QString> byExcess;
            for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
                const Share& s = g.value();
                if (std::abs(s.now - s.sets) < 0.05)
                    continue;
                byExcess.insert(s.now - s.sets, QStringLiteral("  %1: %2 г сверх наборов; в меню %3 г (%4; блюда: %5), по наборам %6 г (%7)")
                                                    .arg(g.key())
                                                    .arg(s.now - s.sets, 0, 'f', 2)
                                                    .arg(s.now, 0, 'f', 2)
                                                    .arg(largest(s.products, 4), largest(s.dishes, 5))
                                                    .arg(s.sets, 0, 'f', 2)
                                                    .arg(largest(s.setProducts, 3)));
            }
            QStringList rows = byExcess.values();
            std::reverse(rows.begin(), rows.end());
            lines << QStringLiteral("  белок суток %1 по группам против наименьшего по наборам продуктов:").arg(binding) << rows;
        }
    }
    return lines;
}

QStringList SolveReferenceData(const QString& dataFolder, bool anew)
{
    ReferenceModel model(dataFolder);
    // Tables that meet every rule stay as they are: solving again does not wander further from them.
    if (model.faults().isEmpty() && model.implausibility() == 0) {
        std::fprintf(stderr, "таблицы выдерживают все правила; не изменены\n");
        return {};
    }
    if (!anew)
        model.keepPartsThatHold();
    if (!model.faults().isEmpty() || anew) {
        model.scaleKindsIntoRanges();
        model.scaleIntoNetRanges();
        model.scaleKindsIntoRanges();
        model.scaleOutputsIntoRanges();
        model.loosenImplausibleCards();
        const int turns = anew ? kTurnsAnew : kTurns;
        for (int turn = 0; turn < turns; ++turn) {
            QString why;
            if (anew && turn > 0 && turn % kRound == 0)
                model.recentre();
            if (!model.solveTurn(turn % 2 == 0, &why))
                return {why};
            const qsizetype left = model.faults().size();
            std::fprintf(stderr, "ход %d: нарушений %lld\n", turn + 1, static_cast<long long>(left));
            // The turns may swing around a point where every rule holds: the first turn that reaches it ends the solve.
            if (left == 0)
                break;
        }
        // Turns that aim well inside every rule may trade one rule against another near the end: the last
        // turns aim just inside them.
        model.m_close = true;
        for (int turn = 0; turn < kTurnsClose && !model.faults().isEmpty(); ++turn) {
            QString why;
            if (turn % kRound == 0)
                model.recentre();
            if (!model.solveTurn(turn % 2 == 0, &why))
                return {why};
            std::fprintf(stderr, "ход %d у границ: нарушений %lld\n", turn + 1, static_cast<long long>(model.faults().size()));
        }
        model.m_close = false;
        if (const QStringList faults = model.faults(); !faults.isEmpty())
            return faults;
    }
    // Then, every rule kept, the rows and outputs move in turns towards what a cook would make, each turn
    // around where the last one ended, until turns make nothing more plausible.
    model.keepRules();
    std::optional<ReferenceModel> best = model;
    double bestLeft = model.implausibility();
    for (int turn = 0, idle = 0; turn < kTurns && idle < 4 && bestLeft > 0; ++turn) {
        model.recentre();
        QString why;
        if (!model.solveTurn(turn % 2 == 0, &why))
            return {why};
        const double left = model.implausibility();
        std::fprintf(stderr, "ход %d: нарушений %lld, неправдоподобного %.2f г\n", turn + 1, static_cast<long long>(model.faults().size()), left);
        // Rounding may break a rule held at its edge: such a turn is not taken.
        if (!model.faults().isEmpty()) {
            model = *best;
            ++idle;
            continue;
        }
        idle = left < bestLeft - 0.01 ? 0 : idle + 1;
        if (left < bestLeft) {
            best = model;
            bestLeft = left;
        }
    }
    QString error;
    if (!best->write(&error))
        return {error};
    for (const QString& line : best->implausibilities())
        std::fprintf(stderr, "неправдоподобно: %s\n", qPrintable(line));
    return {};
}
