/*
 * Lists the commands a rider can be given and pairs each with its name as text. The number
 * identifies a command where it is stored, while the name leads to the handler: Attack5 is carried
 * out by OnCommandAttack5. Enum, name table and handlers therefore have to change together.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

// What a rider is told to do: the roll-outs, attacks, pace and zone changes and team roles.
// Stored and compared as integers; the member name also names the handler message
// ("OnCommand" followed by the name).
enum class RiderAICommand {
    // The values run from 0 to 26 without gaps. Renumbering one would change the meaning of
    // integers already stored, so a new command takes the next free number.
    RaceRollout = 0,
    TrainingRollout = 1,
    Attack5 = 2,
    Attack10 = 3,
    Attack20 = 4,
    SprintFullGas = 5,
    SetPaceFront = 6,
    DropBack = 7,
    FollowMoves = 8,
    DontFollowMoves = 9,
    IncreasePace5 = 10,
    IncreasePace10 = 11,
    IncreasePace20 = 12,
    DecreasePace5 = 13,
    DecreasePace10 = 14,
    DecreasePace20 = 15,
    Zone1 = 16,
    Zone2 = 17,
    Zone3 = 18,
    Zone4 = 19,
    Zone5 = 20,
    Zone6 = 21,
    GetInLine = 22,
    StayOutOfWind = 23,
    AllowInWind = 24,
    MakeCaptain = 25,
    MakeDomestique = 26,
};

template <>
struct EnumNames<RiderAICommand> {
    // The size is written out and has to grow with the enum. Too small a size does not compile;
    // too large a one leaves entries with value 0, RaceRollout, and an empty name.
    static constexpr std::array<std::pair<RiderAICommand, std::string_view>, 27> members{{
        {RiderAICommand::RaceRollout, "RaceRollout"},
        {RiderAICommand::TrainingRollout, "TrainingRollout"},
        {RiderAICommand::Attack5, "Attack5"},
        {RiderAICommand::Attack10, "Attack10"},
        {RiderAICommand::Attack20, "Attack20"},
        {RiderAICommand::SprintFullGas, "SprintFullGas"},
        {RiderAICommand::SetPaceFront, "SetPaceFront"},
        {RiderAICommand::DropBack, "DropBack"},
        {RiderAICommand::FollowMoves, "FollowMoves"},
        {RiderAICommand::DontFollowMoves, "DontFollowMoves"},
        {RiderAICommand::IncreasePace5, "IncreasePace5"},
        {RiderAICommand::IncreasePace10, "IncreasePace10"},
        {RiderAICommand::IncreasePace20, "IncreasePace20"},
        {RiderAICommand::DecreasePace5, "DecreasePace5"},
        {RiderAICommand::DecreasePace10, "DecreasePace10"},
        {RiderAICommand::DecreasePace20, "DecreasePace20"},
        {RiderAICommand::Zone1, "Zone1"},
        {RiderAICommand::Zone2, "Zone2"},
        {RiderAICommand::Zone3, "Zone3"},
        {RiderAICommand::Zone4, "Zone4"},
        {RiderAICommand::Zone5, "Zone5"},
        {RiderAICommand::Zone6, "Zone6"},
        {RiderAICommand::GetInLine, "GetInLine"},
        {RiderAICommand::StayOutOfWind, "StayOutOfWind"},
        {RiderAICommand::AllowInWind, "AllowInWind"},
        {RiderAICommand::MakeCaptain, "MakeCaptain"},
        {RiderAICommand::MakeDomestique, "MakeDomestique"},
    }};
};
