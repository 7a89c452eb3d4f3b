/*
 * Checks the answers of a registration form and turns them into an account and a rider profile.
 * Registration::Check asks for the fields through a callback, one after another in a fixed order,
 * and stops at the first bad one with an error text and the step it belongs to. The account and
 * the profile are filled in only after the last check has passed, so a refusal carries neither.
 * The helpers judge one answer each and know nothing of the steps.
 */
#include "tools/webservice/Registration.h"

#include <chrono>
#include <cmath>

#include "Scripts/Content/Rider.h"
#include "engine/Net/FormEncoding.h"
#include "engine/Services/NumberFormat.h"

namespace WebService {

namespace {

// In bytes of UTF-8, so a letter outside ASCII counts as two or more.
constexpr std::size_t MaxNameLength = 100;
constexpr std::size_t MaxPasswordLength = 1024;
constexpr int EarliestBirthYear = 1900;

bool PlainText(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength || !Engine::FormEncoding::IsValidUtf8(text))
        return false;
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // accented name would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool ParseNumber(const std::string& text, double& value) {
    // NaN has to be stopped here: it is neither <= 0 nor > 200, so range checks like those in
    // Check would let it pass.
    return Engine::NumberFormat::TryParseDouble(text, value) && std::isfinite(value);
}

bool ValidDate(const std::string& text) {
    // yyyy/MM/dd
    if (text.size() != 10 || text[4] != '/' || text[7] != '/')
        return false;
    int year = 0, month = 0, day = 0;
    if (!Engine::NumberFormat::TryParseInt(text.substr(0, 4), year) ||
        !Engine::NumberFormat::TryParseInt(text.substr(5, 2), month) ||
        !Engine::NumberFormat::TryParseInt(text.substr(8, 2), day))
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is known to be 1 to 12 by now, so the index is in range. 2024/02/30 is refused as
    // 30 > 28 + 1; 1900 is no leap year, so 1900/02/29 is refused as 29 > 28.
    if (day > Days[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // A date of birth lies between 1900 and today.
    const std::chrono::year_month_day today(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    const std::chrono::year_month_day born{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // Both bounds are included, and today is the date in UTC.
    return year >= EarliestBirthYear && born <= today;
}

}  // namespace

// A check of form, not of existence: one @ with something on both sides, printable ASCII only, no
// empty label in the domain. A domain without a dot is accepted, so "a@b" passes.
bool Registration::IsValidEmail(std::string_view email) {
    if (email.empty() || email.size() > 254 || email.back() == '.')
        return false;
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= email.size() ||
        email.find('@', at + 1) != std::string_view::npos)
        return false;
    for (const char c : email) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '<' || c == '>' || c == '(' || c == ')' ||
            c == ',' || c == ';' || c == ':' || c == '\\' || c == '"' || c == '[' || c == ']')
            return false;
    }
    const std::string_view domain = email.substr(at + 1);
    return domain.front() != '.' && domain.find("..") == std::string_view::npos;
}

Registration Registration::Check(const Field& field, const std::vector<Kelm::Country>& countries) {
    Registration r;
    auto refuse = [&r](std::string step, std::string error) {
        r.step = std::move(step);
        r.error = std::move(error);
        return r;
    };
    const std::string email = field("email");
    if (!IsValidEmail(email))
        return refuse("Email", "Please enter a valid email");
    const std::string firstName = field("firstName");
    const std::string lastName = field("lastName");
    if (!PlainText(firstName, MaxNameLength) || !PlainText(lastName, MaxNameLength))
        return refuse("Names", "Please enter a valid first and last name");
    const std::string gender = field("gender");
    if (gender != "Male" && gender != "Female")
        return refuse("Gender", "Please select a gender");
    const std::string countryName = field("country");
    const Kelm::Country* country = nullptr;
    // Matched by exact name; if a name occurs twice the later one is taken.
    for (const Kelm::Country& candidate : countries) {
        if (candidate.name == countryName)
            country = &candidate;
    }
    if (country == nullptr)
        return refuse("Country", "Please select a valid country");
    if (!ValidDate(field("dob")))
        return refuse("DateOfBirth", "Please enter a valid date of birth");
    double weight = 0, height = 0, ftp = 0;
    if (!ParseNumber(field("weight"), weight) || weight <= 0 || weight > 200)
        return refuse("Weight", "Please enter a valid weight in kilograms");
    if (!ParseNumber(field("height"), height) || height <= 99 || height > 280)
        return refuse("Height", "Please enter a valid height in cm");
    if (!ParseNumber(field("ftp"), ftp) || ftp < 0 || ftp > Kelm::Rider::MaxFTP)
        return refuse("Power", "Please choose your threshold power");
    const std::string password = field("password");
    // Lengths are in bytes: 1 to 3 gets its own message, 4 to 1024 is accepted.
    if (password.empty() || password.size() > MaxPasswordLength)
        return refuse("Password", "Please enter a valid password");
    if (password.size() <= 3)
        return refuse("Password", "Please enter a longer password");

    r.account = NewAccount{email, password, firstName, lastName};
    r.profile.username = email;
    r.profile.firstName = firstName;
    r.profile.lastName = lastName;
    r.profile.gender = gender == "Female" ? Kelm::Gender::Female : Kelm::Gender::Male;
    r.profile.countryCode = country->code;
    // lround takes halves away from zero, so 72.5 kg is kept as 73, while ftp keeps its fraction.
    r.profile.weight = static_cast<int>(std::lround(weight));
    r.profile.height = static_cast<int>(std::lround(height));
    r.profile.ftp = static_cast<float>(ftp);
    r.profile.created = true;
    return r;
}

}  // namespace WebService
