#pragma once

#include <string>
#include <string_view>

class CDbfTable;

// A value the user typed for a field, tested before anything is stored.
// Number fields (N, F) take a number, blanks around it allowed and the
// point as decimal sign, that fits the field; an empty value is let
// through as before. Other fields take any text. False after one message:
// "Įveskite skaičių." for text that is no number, "Reikšmė "%1" netelpa
// lauke "%2"." for a number the field cannot hold.
bool CheckTypedValue(const CDbfTable& table, int field, std::string_view text);

// "Reikšmė "%1" netelpa lauke "%2"." with the field's caption.
void TellValueTooWide(const CDbfTable& table, int field, const std::string& value);
