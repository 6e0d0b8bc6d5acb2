#pragma once

#include <string>
#include <string_view>

class CDbfTable;

// A value the user typed for a field, tested before anything is stored.
// Number fields (N, F) take a number, blanks around it allowed and the
// point as decimal sign, that fits the field, and a whole one when an N
// field has no decimals ("3.0" is 3); an empty value is let through as
// before. Other fields take any text that the file's code page holds
// (CDbfTable::CanStoreText). False after one message:
// "Įveskite skaičių." for text that is no number, "Įveskite sveikąjį
// skaičių." for anything but a whole number in an N field without
// decimals, "Reikšmė "%1" netelpa lauke "%2"." for a number the field
// cannot hold.
bool CheckTypedValue(const CDbfTable& table, int field, std::string_view text);
// A number typed for the field, as CheckTypedValue tests it: a fraction
// for an N field without decimals is refused with "Įveskite sveikąjį
// skaičių.". True for other values and fields.
bool CheckFieldNumber(const CDbfTable& table, int field, double value);

// "Reikšmė "%1" netelpa lauke "%2"." with the field's caption.
void TellValueTooWide(const CDbfTable& table, int field, const std::string& value);
