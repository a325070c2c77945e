#pragma once
// The rows of the configuration table as one session of a database object
// read them, all at once, so that the configuration store answers its many
// single-key reads (about fifty at start-up) from memory. What it holds is
// tied to the session and the table it was read from: another session (the
// object connected again) or another table reads again. The store forgets
// it when it writes the table, and the database object when a text of its
// names the table; Olvidar forgets it on request. Rows written by other
// programs since are seen once it is read again.
//
// Keys are equal as the table's key column compares them (the layer's
// case-insensitive collation, trailing blanks ignored): a table holding two
// keys equal that way is not kept, and each key is then read on its own.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace holdara {

class ConfiguracionEnMemoria {
public:
    struct Fila {
        std::string Valor, ValorAux;
    };
    enum class Estado { SinLeer, Leida, Ilegible };

    // What is known of the table on the session.
    Estado EstadoPara(uint64_t sesion, const std::string& tabla) const;
    // The rows read, starting a new reading (Agregar, then Terminar).
    void Comenzar(uint64_t sesion, const std::string& tabla);
    // False when the key equals one already added: the reading is then unusable.
    bool Agregar(const std::string& clave, Fila fila);
    void Terminar() { estado_ = Estado::Leida; }
    // The table could not be read whole on the session: its keys are read one by one.
    void MarcarIlegible(uint64_t sesion, const std::string& tabla);
    // The row of a key; nullptr when the table has none.
    const Fila* Buscar(std::string_view clave) const;
    void Olvidar();
    // Forgets it when the text names the table read (a statement of the
    // program that may change its rows).
    void OlvidarSiNombra(std::string_view texto);

private:
    struct Menor {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    Estado estado_ = Estado::SinLeer;
    uint64_t sesion_ = 0;
    std::string tabla_;
    std::map<std::string, Fila, Menor> filas_;
};

}  // namespace holdara
