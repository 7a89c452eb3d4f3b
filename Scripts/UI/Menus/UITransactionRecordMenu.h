#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/KredoTransaction.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class Vendor;

// The statement of the career team's account (menu "Record"): one row per booking with its
// date, reference and signed amount. It only reads the team's transactions.
class UITransactionRecordMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITransactionRecordMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITransactionRecordMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITransactionRecordMenu& screen);

    static constexpr const char* TablePath = "Table";
    static constexpr const char* ListPath = "RecordList";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    std::shared_ptr<Kelm::Team> team;

    void OnShowMenuRecord();
    void OnBuildTable(const TableBuildInfo& info);

    // The bookings in the order the table shows them.
    static std::vector<Kelm::KredoTransaction> Sorted(std::vector<Kelm::KredoTransaction> items,
                                                      const TableBuildInfo& info);
    static std::string DateText(const Kelm::KredoTransaction& item);
    static std::string ReferenceText(Kelm::KredoTransactionReference reference);
    static std::string AmountText(int amount);

protected:
    void Awake() override;

private:
    void LookUp();
    void DecorateRow(const Kelm::KredoTransaction& item, Engine::GameObject& row,
                     int position) const;
};
