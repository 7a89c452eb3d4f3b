/*
 * Makes random riders and staff members. NewRiderRandom and NewStaffRandom get a new object from
 * the store, draw a common country, have GetRandomFullName find a name for it and fill in the
 * fields. Names come from the country's own lists or, where those are lacking, from the store's
 * general ones, and FirstFreeName steers away from names already carried. The draws go through
 * GameRandom in a fixed order, so adding, removing or moving one changes what the later ones give
 * from the same random state.
 */
#include "Scripts/Content/ContentCreatorUtility.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Core/Log.h"

namespace Kelm {

namespace {

// Both ends are included; a first above last gives an empty list.
std::vector<int> Span(int first, int last) {
    std::vector<int> values;
    for (int v = first; v <= last; ++v) {
        values.push_back(v);
    }
    return values;
}

std::vector<int> Joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> values;
    for (const auto& part : parts) {
        values.insert(values.end(), part.begin(), part.end());
    }
    return values;
}

const std::string* PickName(const std::vector<std::string>& names) {
    return GameRandom::Pick(names);
}

// The full names the store's riders and staff already carry.
std::unordered_set<std::string> NamesInUse(const Vendor& store) {
    // First and last name are joined with one space, the same form FirstFreeName looks up; the two
    // must change together.
    std::unordered_set<std::string> taken;
    for (const auto& [id, rider] : store.riders)
        if (rider)
            taken.insert(rider->firstName + " " + rider->lastName);
    for (const auto& [id, staff] : store.staffs)
        if (staff)
            taken.insert(staff->firstName + " " + staff->lastName);
    return taken;
}

// The drawn pair of names, or when somebody carries it already the next pair along the
// lists that nobody does: two people of one name read as one in a start list. The step
// draws nothing more, so what is drawn after the name stays as it was; a list with every
// pair taken keeps the drawn one.
FullName FirstFreeName(const std::vector<std::string>& firsts,
                       const std::vector<std::string>& lasts, const std::string* first,
                       const std::string* last, const Vendor& store) {
    const std::unordered_set<std::string> taken = NamesInUse(store);
    // The positions come from pointer subtraction, so both pointers must be non-null and point at
    // elements of these very lists, not at copies.
    const std::size_t firstAt = static_cast<std::size_t>(first - firsts.data());
    const std::size_t lastAt = static_cast<std::size_t>(last - lasts.data());
    const std::size_t pairs = firsts.size() * lasts.size();
    for (std::size_t step = 0; step < pairs; ++step) {
        // The last name moves on at each step and the first name once per full round of last
        // names, so each pair is tried exactly once. With 2 first and 3 last names, starting at
        // (1, 2), the order is (1, 2), (1, 0), (1, 1), (0, 2), (0, 0), (0, 1).
        const std::size_t f = (firstAt + step / lasts.size()) % firsts.size();
        const std::size_t l = (lastAt + step) % lasts.size();
        if (!taken.contains(firsts[f] + " " + lasts[l]))
            return FullName(firsts[f], lasts[l]);
    }
    return FullName(*first, *last);
}

const char* const FaceAndBodyMorphs[] = {"jaww",   "jawl",   "nosew",    "nosel", "eyess",
                                         "eyesu",  "eyesl",  "eyessp",   "eyesj", "mouthw",
                                         "mouthh", "cheeks", "forehead", "hips"};

}  // namespace

const std::vector<int>& ContentCreatorUtility::MaleHairAll() {
    static const std::vector<int> table = Joined({Span(1, 13), {19, 20, 21}, Span(32, 54)});
    return table;
}

const std::vector<int>& ContentCreatorUtility::FemaleHairAll() {
    static const std::vector<int> table =
        Joined({{14, 15, 16, 17, 18, 22, 23, 24, 25, 26}, Span(32, 41)});
    return table;
}

// The weight of a style is its number of entries: 0 is listed four times and 34 once, so an even
// pick gives 0 four times as often.
const std::vector<int>& ContentCreatorUtility::MaleHairPick() {
    // Repeated styles are drawn more often.
    static const std::vector<int> table = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  5,  5,  6,
                                           6,  7,  7,  9,  9,  10, 10, 11, 11, 13, 13, 19, 19,
                                           20, 20, 21, 21, 32, 32, 34, 35, 36, 37, 39, 40, 41,
                                           42, 42, 44, 44, 45, 45, 50, 50, 53, 53};
    return table;
}

const std::vector<std::string>& ContentCreatorUtility::SkinToneHexCodes() {
    static const std::vector<std::string> table = [] {
        const std::vector<std::string> common = {"EDB687", "E0AC69", "E5A07C", "D2A679", "C68642",
                                                 "B98C5B", "996F4E", "8E5E3C", "86563A"};
        std::vector<std::string> all;
        // Three copies of the nine common tones plus three single ones make 30 entries, so with an
        // even pick a common tone has a chance of 3 in 30 and each of the last three 1 in 30.
        for (int i = 0; i < 3; ++i) {
            all.insert(all.end(), common.begin(), common.end());
        }
        all.insert(all.end(), {"8D5524", "4A312C", "A67C52"});
        return all;
    }();
    return table;
}

float ContentCreatorUtility::GetFitnessFor(TeamRanking ranking) {
    switch (ranking) {
        case TeamRanking::WorldTour:
            return GameRandom::Range(0.7f, 1.0f);
        case TeamRanking::ProTeam:
            return GameRandom::Range(0.6f, 1.0f);
        // Unranked lands here, as does any ranking without a case of its own.
        default:
            return GameRandom::Range(0.05f, 0.5f);
    }
}

FullName ContentCreatorUtility::GetRandomFullName(const Country& country, Gender gender) {
    const Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        Engine::Log::Error("No names without a data store");
        return {};
    }
    std::vector<std::string> firsts;
    for (const MassName& entry : store->massFirstNames) {
        // A neutral gender accepts the country's first names of every gender.
        if (entry.country == country.code &&
            (gender == Gender::Neutral || entry.Gender() == gender)) {
            firsts.push_back(entry.name);
        }
    }
    std::vector<std::string> lasts;
    for (const MassName& entry : store->massLastNames) {
        if (entry.country == country.code) {
            lasts.push_back(entry.name);
        }
    }
    // Both lists are needed. A country with first names but no last names uses the general lists
    // for both, so the two halves of a name never come from different sources.
    if (!firsts.empty() && !lasts.empty()) {
        // Drawn in its own statement because C++ leaves the order of argument evaluation open; two
        // draws inside the call below could swap between compilers.
        const std::string* first = PickName(firsts);
        return FirstFreeName(firsts, lasts, first, PickName(lasts), *store);
    }
    // Only a neutral gender costs a draw here, which then picks either set of names with even
    // odds.
    const bool male =
        gender == Gender::Male || (gender == Gender::Neutral && GameRandom::Value() < 0.5f);
    const Names& generic = male ? store->namesM : store->namesF;
    const std::string* first = PickName(generic.firstNames);
    const std::string* last = PickName(generic.lastNames);
    // An empty general list yields no pick, and FirstFreeName cannot work with null pointers.
    if (first == nullptr || last == nullptr) {
        Engine::Log::Error("No {} names to draw from for country {}", male ? "male" : "female",
                           country.code);
        return {};
    }
    return FirstFreeName(generic.firstNames, generic.lastNames, first, last, *store);
}

Country ContentCreatorUtility::RandomCommonCountry() {
    static const std::vector<std::string> common = Vendor::CountriesCommon();
    const std::string* code = GameRandom::Pick(common);
    // The store must exist at this point; NewRiderRandom and NewStaffRandom return early when
    // there is none.
    return Vendor::Instance()->GetCountry(code ? *code : "");
}

std::shared_ptr<Rider> ContentCreatorUtility::NewRiderRandom(TeamRanking ranking, Gender gender) {
    Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        Engine::Log::Error("Can not make a rider without a data store");
        return nullptr;
    }
    auto r = store->NewRider();
    const Country country = RandomCommonCountry();
    r->countryCode = country.code;
    const FullName name = GetRandomFullName(country, gender);

    // The FTP base starts from the ranking and is then scaled: 0.9 for women, and 0.9 for
    // puncheurs or 0.75 for sprinters. An unranked female sprinter ends at 5.6 * 0.9 * 0.75 = 3.78
    // before the curve is applied.
    float ftpBase = 5.6f;
    if (ranking == TeamRanking::WorldTour) {
        ftpBase = Rider::MaxFTP - 0.8f;
    } else if (ranking == TeamRanking::ProTeam) {
        ftpBase = Rider::MaxFTP - 0.9f;
    }
    r->stats.fitness = GetFitnessFor(ranking);
    float weightMin = 55.0f;
    float weightMax = 85.0f;
    const std::vector<int>* hairTable = &MaleHairPick();
    if (gender == Gender::Female) {
        weightMin = 45.0f;
        weightMax = 80.0f;
        hairTable = &FemaleHairAll();
        ftpBase *= 0.9f;
    }
    r->ResetTeam();
    r->firstName = name.firstName;
    r->lastName = name.lastName;
    r->cadence = std::floor(GameRandom::Range(85.0f, 100.0f));
    r->pex = GameRandom::Range(1, Vendor::PedallingStyles);
    // The age is a number of 365-day years counted back from now: a draw of 20 means 7300 days.
    r->dateOfBirth = Engine::DateTime::Now().AddDays(-365.0 * GameRandom::Range(16, 37));
    r->weight = GameRandom::Range(weightMin, weightMax);
    r->height = GameRandom::Range(1.67f, 1.9f);
    r->gender = gender;
    r->stats.climb = GameRandom::Range(0.0f, 1.0f);
    r->stats.punchy = GameRandom::Range(0.0f, 1.0f);
    r->stats.timeTrial = GameRandom::Range(0.0f, 1.0f);
    r->stats.sprint = GameRandom::Range(0.0f, 1.0f);
    for (const char* morph : FaceAndBodyMorphs) {
        r->SetMorph(morph, GameRandom::Range(0.0f, 1.0f));
    }
    // The pick is dereferenced unchecked, which holds as long as neither hair table is empty; the
    // same goes for the skin tones below.
    r->SetMorph("hair", static_cast<float>(*GameRandom::Pick(*hairTable)));
    // Weight over height squared is the body mass index, mapped so that 20 gives 0 and 35 gives 1.
    // A rider of 70 kg and 1.75 m has 22.86, which gives 0.19: as a man he gets skinny 0.81 and
    // muscular 0.19.
    const float b = (r->weight / (r->height * r->height) - 20.0f) / 15.0f;
    if (gender == Gender::Female) {
        // The factor 1.25 can push the value past 1, hence the cap: 0.1 would give 1.125.
        r->SetMorph("skinny", std::min((1.0f - b) * 1.25f, 1.0f));
        r->SetMorph("muscular", b * 0.75f);
    } else {
        r->SetMorph("skinny", 1.0f - b);
        r->SetMorph("muscular", b);
    }
    r->skinColorHex = *GameRandom::Pick(SkinToneHexCodes());
    const RiderDisciplineType kind = r->DisciplineType();
    if (kind == RiderDisciplineType::Puncheur) {
        ftpBase *= 0.9f;
    } else if (kind == RiderDisciplineType::Sprinter) {
        ftpBase *= 0.75f;
    }
    // Drawn before the curves are looked up, so a missing curve does not change how many random
    // numbers a rider uses.
    const float draw = GameRandom::Value();
    const Curves* curves = Curves::Instance();
    if (curves == nullptr) {
        Engine::Log::Error("No tuning curves: a new rider gets the FTP base of his ranking");
    }
    // The curve turns the even draw into a factor on the base; without curves the factor is 1.
    r->stats.ftp = ftpBase * (curves ? curves->newRiderFTPCurve.Evaluate(draw) : 1.0f);
    return r;
}

std::shared_ptr<Staff> ContentCreatorUtility::NewStaffRandom(Gender gender) {
    Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        Engine::Log::Error("Can not make a staff member without a data store");
        return nullptr;
    }
    auto s = store->NewStaff();
    // The country comes first because the name is chosen to fit it, as in NewRiderRandom.
    const Country country = RandomCommonCountry();
    s->countryCode = country.code;
    const FullName name = GetRandomFullName(country, gender);
    s->firstName = name.firstName;
    s->lastName = name.lastName;
    s->teamId = "";
    return s;
}

}  // namespace Kelm
