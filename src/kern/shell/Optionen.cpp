#include "shell/Optionen.h"

#include <getopt.h>

namespace {

// getopt_long's value of the i-th option of a form: above every character.
constexpr int Erste = 1000;

std::string unbekannt(const std::string& text) { return "unbekannte Option \"" + text + "\""; }

}  // namespace

bool tAufrufwerte::hat(const char* name) const
{
    for (const auto& [o, w] : Optionen)
        if (std::string(o->Name) == name)
            return true;
    return false;
}

std::string tAufrufwerte::wert(const char* name) const
{
    for (const auto& [o, w] : Optionen)
        if (std::string(o->Name) == name)
            return w;
    return {};
}

std::string WertFalsch(const tOption& option)
{
    return "\"--" + std::string(option.Name) + "\" verlangt " + option.Wert;
}

std::string OptionenLesen(const tBefehlsform& form, int argc, char** argv, int erstes, tAufrufwerte& werte)
{
    werte = {};
    std::vector<option> lang;
    for (size_t i = 0; i < form.Optionen.size(); ++i) {
        const tOption& o = form.Optionen[i];
        lang.push_back({o.Name, o.Wert ? required_argument : no_argument, nullptr, Erste + int(i)});
    }
    lang.push_back({nullptr, 0, nullptr, 0});
    // getopt_long reads from the second element on: the one before the
    // first argument stands for the program.
    std::vector<char*> a(argv + erstes - 1, argv + argc);
    a.push_back(nullptr);
    const int n = int(a.size()) - 1;
    std::vector<bool> gesehen(form.Optionen.size());
    // No messages of its own; the arguments in their order ("-"), a value
    // missing told apart (":"); optind 0 starts it afresh.
    opterr = 0;
    optind = 0;
    while (true) {
        const int element = optind == 0 ? 1 : optind;
        const int c = getopt_long(n, a.data(), "-:", lang.data(), nullptr);
        if (c == -1)
            break;
        if (c == 1) {
            werte.Argumente.emplace_back(optarg);
            continue;
        }
        const std::string text = element < n ? a[size_t(element)] : "";
        const size_t gleich = text.find('=');
        const std::string geschrieben = text.substr(0, gleich);
        if (c == '?') {
            if (optopt >= Erste)  // a switch with "=WERT"
                return "\"--" + std::string(form.Optionen[size_t(optopt - Erste)].Name) + "\" verlangt keinen Wert";
            return unbekannt(optopt != 0 ? "-" + std::string(1, char(optopt)) : geschrieben);
        }
        if (c == ':')  // the value missing at the end
            return WertFalsch(form.Optionen[size_t(optopt - Erste)]);
        const size_t i = size_t(c - Erste);
        const tOption& o = form.Optionen[i];
        // getopt_long takes a shortened name too; the program does not.
        if (geschrieben != "--" + std::string(o.Name))
            return unbekannt(geschrieben);
        if (gesehen[i])
            return "\"" + geschrieben + "\" ist doppelt angegeben";
        gesehen[i] = true;
        std::string wert;
        if (o.Wert) {
            wert = optarg;
            // The next argument is an option, not the value.
            if (gleich == std::string::npos && wert.rfind("--", 0) == 0)
                return WertFalsch(o);
        }
        werte.Optionen.emplace_back(&o, wert);
    }
    for (int i = optind; i < n; ++i)
        werte.Argumente.emplace_back(a[size_t(i)]);
    if (werte.Argumente.size() < form.Mindestens || werte.Argumente.size() > form.Hoechstens)
        return "\"" + std::string(form.Name) + "\" " +
            (form.Argumente ? "verlangt " + std::string(form.Argumente)
                            : std::string("kennt keine weiteren Argumente"));
    return {};
}
