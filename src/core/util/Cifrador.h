#pragma once
// The cipher behind Encriptar / Desencriptar: libsodium's secretbox
// (XSalsa20-Poly1305) with a key generated per installation on first use and
// kept in a file readable by its owner only (0600). No key is built in.
//
// Cipher text: "hq1." followed by base64url without padding of nonce + box.
// It holds only letters, digits, ".", "-" and "_", so it can stand in a
// BASES.TXT field or an INI value as it is.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace holdara {

class Cifrador {
public:
    static constexpr std::string_view Prefijo = "hq1.";

    explicit Cifrador(std::string archivoClave);
    ~Cifrador();
    Cifrador(const Cifrador&) = delete;
    Cifrador& operator=(const Cifrador&) = delete;

    // Creates the key file when it does not exist yet. Throws ErrorEjecucion
    // when no key can be read or created (the message names the file).
    std::string Cifrar(std::string_view texto);

    // Nothing when the text is not ours, was altered, or the key is missing or
    // different. Never creates a key.
    std::optional<std::string> Descifrar(std::string_view cifrado);

    static bool PareceCifrado(std::string_view texto) { return texto.substr(0, Prefijo.size()) == Prefijo; }
    const std::string& ArchivoClave() const { return archivo_; }

private:
    enum class Estado { Cargada, NoExiste, Ilegible };
    Estado Cargar();
    void Crear();

    std::string archivo_;
    std::array<unsigned char, 32> clave_{};
    bool cargada_ = false;
};

}  // namespace holdara
