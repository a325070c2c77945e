#include "db/odbc/LectorSentencia.h"

#include <cctype>

namespace holdara {

// Stops at the first character that is not a letter, digit or underscore, so "  -- x\n select *"
// gives "SELECT", and a following "*" gives "".
std::string LectorSentencia::Palabra() {
    Saltar();
    std::string r;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
        r += static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_++])));
    return r;
}

std::string LectorSentencia::Nombre(std::string& esquema) {
    esquema.clear();
    std::string n = Parte();
    Saltar();
    // Only one dot is read: "dbo.[Mi Tabla]" gives "Mi Tabla" with esquema "dbo".
    if (i_ < s_.size() && s_[i_] == '.') {
        ++i_;
        esquema = n;
        n = Parte();
    }
    return n;
}

void LectorSentencia::Saltar() {
    while (i_ < s_.size()) {
        if (std::isspace(static_cast<unsigned char>(s_[i_]))) {
            ++i_;
        } else if (s_.compare(i_, 2, "--") == 0) {
            size_t fin = s_.find('\n', i_);
            i_ = fin == std::string_view::npos ? s_.size() : fin + 1;
        } else if (s_.compare(i_, 2, "/*") == 0) {
            size_t fin = s_.find("*/", i_ + 2);
            // An unclosed comment runs to the end of the text.
            i_ = fin == std::string_view::npos ? s_.size() : fin + 2;
        } else {
            break;
        }
    }
}

std::string LectorSentencia::Parte() {
    Saltar();
    std::string r;
    if (i_ >= s_.size()) return r;
    char abre = s_[i_];
    char cierra = abre == '"' ? '"' : abre == '[' ? ']' : abre == '`' ? '`' : 0;
    if (cierra) {
        for (++i_; i_ < s_.size(); ++i_) {
            if (s_[i_] == cierra) {
                // A doubled closing quote stands for one, so "a""b" gives a"b; a ] always closes.
                if (cierra != ']' && i_ + 1 < s_.size() && s_[i_ + 1] == cierra) {
                    r += cierra;
                    ++i_;
                    continue;
                }
                ++i_;
                break;
            }
            r += s_[i_];
        }
        return r;
    }
    // $ and bytes from 0x80 up are kept, so UTF-8 letters stay in a bare name.
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' ||
                              s_[i_] == '$' || static_cast<unsigned char>(s_[i_]) >= 0x80))
        r += s_[i_++];
    return r;
}

}  // namespace holdara
