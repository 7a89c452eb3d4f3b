/*
 * Shows the career team's transactions as a sortable statement. Opening the menu fetches the team
 * and asks the table for the newest entries first; OnBuildTable then copies that team's
 * transactions, sorts them by the chosen column and fills the list row by row. The team found on
 * opening is kept in a field, so OnBuildTable depends on OnShowMenuRecord having run.
 */
#include "Scripts/UI/Menus/UITransactionRecordMenu.h"

#include <algorithm>
#include <cstdlib>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/Services/NumberFormat.h"

using Kelm::KredoTransaction;

void UITransactionRecordMenu::Reflect(Engine::TypeBuilder<UITransactionRecordMenu>& t) {
    t.Message("OnShowMenuRecord", &UITransactionRecordMenu::OnShowMenuRecord)
        .Message("OnBuildTable", &UITransactionRecordMenu::OnBuildTable);
}

std::vector<ScreenPath> UITransactionRecordMenu::RequiredPaths(const UITransactionRecordMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
}

void UITransactionRecordMenu::Awake() {
    LookUp();
}

void UITransactionRecordMenu::LookUp() {
    // The null takes the place of the World handle, which this screen does not keep.
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
}

void UITransactionRecordMenu::OnShowMenuRecord() {
    LookUp();
    // Assigned even when no team is found, so a team from an earlier showing does not linger.
    team = StartScreenLinks::CareerTeamOrRefuse(startUI.Get(), ui.Get());
    if (!team)
        return;
    if (Engine::Transform* found = transform->Find(TablePath)) {
        if (auto* table = found->gameObject->GetComponent<UITable>().Get())
            table->SortBy("date", TableSortMode::Descending);
    }
}

// Works on its own copy and returns it; an unknown column leaves the order as it came. Rows with
// equal keys may land in any order, since std::sort is not stable.
std::vector<KredoTransaction> UITransactionRecordMenu::Sorted(std::vector<KredoTransaction> items,
                                                              const TableBuildInfo& info) {
    // All three columns are reduced to a double so that one comparison serves them. References
    // sort by their enum number, not by the text shown.
    const auto key = [&](const KredoTransaction& item) -> double {
        if (info.sortBy == "date")
            return item.timestamp;
        if (info.sortBy == "reference")
            return static_cast<double>(static_cast<int>(item.reference));
        return item.amount;
    };
    if (info.sortBy != "date" && info.sortBy != "reference" && info.sortBy != "amount")
        return items;
    const bool ascending = info.ascending;
    std::sort(items.begin(), items.end(),
              [&](const KredoTransaction& a, const KredoTransaction& b) {
                  // Descending swaps the operands instead of negating the result: for equal keys
                  // both directions must answer false, as std::sort requires.
                  return ascending ? key(a) < key(b) : key(b) < key(a);
              });
    return items;
}

std::string UITransactionRecordMenu::DateText(const KredoTransaction& item) {
    const Engine::DateTime time = Vendor::UnixTimeStampToDateTime(item.timestamp, false);
    return time.ToString("D") + " " + time.ToString("t");
}

std::string UITransactionRecordMenu::ReferenceText(Kelm::KredoTransactionReference reference) {
    // A reference value without a name is shown as the word for none instead of failing.
    return Kelm::ToUpperText(Vendor::EnumToString(reference).value_or("None"));
}

std::string UITransactionRecordMenu::AmountText(int amount) {
    // Widened first: the magnitude of the smallest int does not fit an int.
    const long long magnitude = std::llabs(static_cast<long long>(amount));
    // The sign is written apart from the number, so the magnitude is what gets formatted: -250
    // reads "- 250", and zero counts as positive, "+ 0".
    return (amount >= 0 ? "+ " : "- ") +
           Engine::NumberFormat::Format(static_cast<double>(magnitude), "N0");
}

void UITransactionRecordMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    std::vector<KredoTransaction> items;
    // Without a team the list is still built, with no items.
    if (team)
        items = team->transactions;
    items = Sorted(std::move(items), info);
    Engine::Transform* found = transform->Find(ListPath);
    UIList* list = found != nullptr ? found->gameObject->GetComponent<UIList>().Get() : nullptr;
    if (list == nullptr) {
        Engine::Log::Error("Statement {} has no list at {}", transform->Path(), ListPath);
        return;
    }
    // The row callbacks hold the screen by handle, so a click or a row drawn after it is gone does
    // nothing.
    const Engine::Handle<UITransactionRecordMenu> self = SelfAs<UITransactionRecordMenu>();
    list->Build<KredoTransaction>(
        items,
        [self](const KredoTransaction&) {
            if (UITransactionRecordMenu* screen = self.Get(); screen != nullptr && screen->ui)
                screen->ui->Click();
        },
        [self](const KredoTransaction& item, Engine::GameObject& row, int position) {
            if (UITransactionRecordMenu* screen = self.Get())
                screen->DecorateRow(item, row, position);
        });
}

void UITransactionRecordMenu::DecorateRow(const KredoTransaction& item, Engine::GameObject& row,
                                          int position) const {
    TableRows::StripeRow(row, position);
    TableRows::SetTextAt(row, "Date", DateText(item));
    TableRows::SetTextAt(row, "Reference", ReferenceText(item.reference));
    TableRows::SetTextAt(row, "Amount", AmountText(item.amount));
    // Runs after the texts are set, so the table formats a finished row.
    if (Engine::Transform* found = transform->Find(TablePath)) {
        if (const auto* table = found->gameObject->GetComponent<UITable>().Get())
            table->FormatRow(row);
    }
}

TAVRIN_REGISTER_COMPONENT(UITransactionRecordMenu);
TAVRIN_SCREEN_CONTRACT(UITransactionRecordMenu);
