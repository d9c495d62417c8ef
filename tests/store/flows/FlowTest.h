#pragma once
#include "FlowDatabase.h"
#include "lists/editing/FakeListWindow.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "logic/lists/ListOperations.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/flows/FlowHooks.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <deque>

// The editors, windows and choosers the flows hand over to, replaced by fakes that note what they were
// handed (in `log`) and answer from the test's script.
class FlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEditing = listEditingHooks();
        savedFlows = documentFlowHooks();
        savedOperations = listOperations();
        AppState& s = appState();
        s.presetId1 = s.presetId2 = s.presetId3 = 0;
        s.typeMenuAddedFromList = false;
        ListEditingHooks& h = listEditingHooks();
        h.showRecordDialog = [this] {
            const AppState& a = appState();
            log << QStringLiteral("dialog %1 p2 %2 p3 %3").arg(a.windowCode).arg(a.presetId2).arg(a.presetId3);
            return false;
        };
        h.showStoreDocument = [this] {
            const AppState& a = appState();
            log << QStringLiteral("document %1 %2").arg(a.windowCode).arg(a.currentDocumentId);
            if (onDocument)
                onDocument();
            return false;
        };
        h.openRouterWindow = [this] {
            const AppState& a = appState();
            log << QStringLiteral("window %1 day menu %2 record %3").arg(a.windowCode).arg(a.currentDayMenuId).arg(a.currentRecordId);
        };
        h.computeMenuRequirement = [this] {
            log << QStringLiteral("compute %1").arg(appState().currentDayMenuId);
            return true;
        };
        h.fillMenuRequirementFromStock = [this] {
            log << QStringLiteral("load %1").arg(appState().currentRecordId);
            return true;
        };
        h.writeOffExpiredStock = [this](const QDate& day) {
            log << QStringLiteral("write-off offered");
            writeOffDays << day;
            if (writeOffId)
                appState().expiredWriteOffId = writeOffId;
            return writeOffId != 0;
        };
        h.chooseMenuRequirement = [this](long long& chosen) {
            log << QStringLiteral("choose menu-requirement");
            if (choices.empty())
                return false;
            chosen = choices.front();
            choices.pop_front();
            return true;
        };
        documentFlowHooks().chooseFromList = [this](const QString& caption, const QString& listCaption, const ChoiceItems& items,
                                                    long long preselect) -> std::optional<long long> {
            QStringList texts;
            for (const auto& item : items)
                texts << item.first;
            log << QStringLiteral("choose \"%1\" from %2").arg(listCaption, texts.join(QStringLiteral("; ")));
            EXPECT_EQ(preselect, items.isEmpty() ? -1 : items.first().second);
            if (choices.empty())
                return std::nullopt;
            const long long chosen = choices.front();
            choices.pop_front();
            return chosen;
        };
        documentFlowHooks().choosePlanDays = [this]() -> std::optional<QList<PlanDayChoice>> {
            log << QStringLiteral("plan days");
            return planDays;
        };
        listOperations().CreatePlanDays = [this](long long type, int count) {
            log << QStringLiteral("create days %1 %2").arg(type).arg(count);
            if (daysToCreate)
                db.planDay(type, QStringLiteral("День 1"));
        };
    }
    void TearDown() override
    {
        listEditingHooks() = savedEditing;
        documentFlowHooks() = savedFlows;
        listOperations() = savedOperations;
    }

    FlowDatabase db;
    ScriptedMessages msgs;
    QStringList log;
    // Answers of the choosers, first to last (a chooser with none left is cancelled).
    std::deque<long long> choices;
    std::optional<QList<PlanDayChoice>> planDays;
    long long writeOffId = 0;
    QList<QDate> writeOffDays;   // the day each offer of the expired write-off judged expiry at
    bool daysToCreate = false;
    std::function<void()> onDocument;

private:
    ListEditingHooks savedEditing;
    DocumentFlowHooks savedFlows;
    ListOperations savedOperations;
};
