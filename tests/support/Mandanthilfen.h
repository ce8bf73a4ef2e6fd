// Helpers of the tests of opening a client: its password dialog and its
// question for a new client, scripted.
#pragma once

#include <deque>
#include <string>

#include "client/Mandant.h"

// The password dialog and the new-client question of opening a client,
// answered from a script, installed while it lives: the entries in order
// (an entry "<abbruch>", or none left, cancels); counts both.
class SkriptMandantfenster final : public MandantFenster {
public:
    SkriptMandantfenster() { MandantFensterSetzen(this); }
    ~SkriptMandantfenster() override { MandantFensterSetzen(nullptr); }
    SkriptMandantfenster(const SkriptMandantfenster&) = delete;
    SkriptMandantfenster& operator=(const SkriptMandantfenster&) = delete;

    std::deque<std::string> passwoerter;
    int abfragen = 0;
    int neuAngelegt = 0;
    bool PasswortAbfragen(std::string& eingabe) override
    {
        ++abfragen;
        if (passwoerter.empty() || passwoerter.front() == "<abbruch>") {
            if (!passwoerter.empty())
                passwoerter.pop_front();
            return false;
        }
        eingabe = passwoerter.front();
        passwoerter.pop_front();
        return true;
    }
    void MandantNeuAnlegen() override { ++neuAngelegt; }
};
