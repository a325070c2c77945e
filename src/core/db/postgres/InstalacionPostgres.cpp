/*
 * Builds and installs the holdara schema, which holds SQL Server's behaviour for a PostgreSQL
 * company database. That behaviour comes as a nondeterministic ICU collation, functions for LIKE,
 * text, date, number and conversion rules, and text MIN/MAX aggregates ordered by a key. The
 * statement list ends with a schema comment carrying kVersion, which Instalada compares against.
 * Instalar runs the list under a transaction-level advisory lock, opening its own transaction only
 * when the caller has none. LeerError turns the "holdara[n]: text" message that holdara.error
 * raises back into SQL Server's native number and text. Some bodies are generated from the
 * embedded collation's maps and the Windows-1252 table.
 */
#include "db/postgres/InstalacionPostgres.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "db/ado/Motor.h"
#include "db/sqlite/ColacionHoldara.h"
#include "util/Cp1252.h"

namespace holdara {

namespace {

// Raised by the schema's functions, read back by LeerError.
constexpr const char* kPrefijoError = "holdara[";
// Instalada accepts only a schema comment equal to "holdara " followed by this text. Changing it
// makes every database that carries the older comment count as not installed.
constexpr const char* kVersion = "3";

// A UTF-8 text as an escaped literal: every character outside printable
// ASCII written as \uXXXX or \U00XXXXXX, so the statement is plain ASCII.
std::string Escapado(std::string_view t) {
    // An E'' literal, so a backslash in the output is read as an escape by the server.
    std::string r = "E'";
    for (size_t i = 0; i < t.size();) {
        auto b = static_cast<unsigned char>(t[i]);
        uint32_t cp = b;
        size_t largo = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (largo > 1) {
            cp = b & (0xFF >> (largo + 1));
            for (size_t k = 1; k < largo; ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
        }
        i += largo;
        char x[16];
        // A quote and a backslash are the two printable characters that need a backslash inside an
        // E'' literal.
        if (cp == '\\' || cp == '\'') {
            r += '\\';
            r += static_cast<char>(cp);
        } else if (cp >= 0x20 && cp < 0x7F) {
            r += static_cast<char>(cp);
        } else {
            // Code points above 0xFFFF need the eight-digit \U form; all others use four digits.
            std::snprintf(x, sizeof x, cp > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(cp));
            r += x;
        }
    }
    return r + "'";
}

// holdara.clave(t): the key that orders and equals texts as the embedded
// engine's HOLDARA_CI_AS does (SQL Server's Spanish case-insensitive order),
// compared under the "C" collation. Built from the embedded collation's own maps.
std::string FuncionClave() {
    // The maps are taken from the embedded engine's collation, so both engines order and equate
    // texts from the same tables.
    const ColacionHoldara::MapasOrden& m = ColacionHoldara::Mapas();
    // Both halves are taken after rtrim, so trailing blanks never count. The primary translation
    // decides first. chr(1) then separates it from the folded translation, which breaks ties.
    // Under "C", chr(1) sorts below any printable character, so a key whose primary half is a
    // prefix of another's sorts before it.
    return "CREATE OR REPLACE FUNCTION holdara.clave(t text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
           "SELECT (translate(rtrim(t), " + Escapado(m.PrimarioDe) + ", " + Escapado(m.PrimarioA) + ") || chr(1) || "
           "translate(rtrim(t), " + Escapado(m.PlegadoDe) + ", " + Escapado(m.PlegadoA) + ")) COLLATE \"C\" $$";
}

// ASCII and CHAR through Windows-1252, as SQL Server's single-byte texts:
// the code page's 32 characters of 0x80 to 0x9F from the program's own table.
std::string Altos1252() {
    // The 32 bytes 0x80 to 0x9F in order. The character at 1-based position k of the converted
    // string stands for byte 127 + k.
    std::string bytes;
    for (int b = 0x80; b < 0xA0; ++b) bytes += static_cast<char>(b);
    // The converted text is emitted as an ASCII-only literal, so the statement's bytes do not
    // depend on the client encoding.
    return Escapado(Cp1252::AUtf8(bytes));
}

std::string FuncionAscii() {
    const std::string altos = Altos1252();
    // Uses only the first character. Below 128 and 160 to 255, Windows-1252 and Unicode agree, so
    // the code point is returned. A character found in the 0x80–0x9F table gives 127 plus its
    // position, so the table's first character gives 128. Anything else gives 63, the code of '?'.
    // NULL or an empty text gives NULL.
    return "CREATE OR REPLACE FUNCTION holdara.ascii(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ "
           "SELECT CASE WHEN t IS NULL OR length(t) = 0 THEN NULL WHEN ascii(t) < 128 OR ascii(t) BETWEEN 160 AND 255 THEN ascii(t) "
           "WHEN strpos(" + altos + ", chr(ascii(t))) > 0 THEN 127 + strpos(" + altos + ", chr(ascii(t))) ELSE 63 END $$";
}

std::string FuncionChar() {
    // Outside 0 to 255, and for the five listed codes, it returns NULL. Codes 128 to 159 pick the
    // table's character at position n − 127, so 128 picks the first. Every other code is chr(n).
    return "CREATE OR REPLACE FUNCTION holdara.char(n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$ "
           "SELECT CASE WHEN n NOT BETWEEN 0 AND 255 OR n IN (129, 141, 143, 144, 157) THEN NULL "
           "WHEN n BETWEEN 128 AND 159 THEN substr(" + Altos1252() + ", n - 127, 1) ELSE chr(n) END $$";
}

}  // namespace

// Built once, on the first call, and shared afterwards. Each statement is CREATE ... IF NOT
// EXISTS, CREATE OR REPLACE, or guarded by a DO block, so the whole list can run again on a
// database that already has the schema.
const std::vector<std::string>& InstalacionPostgres::Sentencias() {
    // The order matters. The schema and the collation come first. holdara.error is created before
    // the functions that raise through it, patron before like, like before patindex, clave before
    // menor and mayor, and those before the min and max aggregates that use them as state and
    // combine functions. The version comment goes last.
    static const std::vector<std::string> s = {
        "CREATE SCHEMA IF NOT EXISTS holdara",
        // Case-insensitive, accent-sensitive; the writer trims trailing blanks itself.
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_collation c JOIN pg_namespace n ON n.oid = c.collnamespace "
        "WHERE n.nspname = 'holdara' AND c.collname = 'ci') THEN "
        "CREATE COLLATION holdara.ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false); "
        "END IF; END $$",
        R"(CREATE OR REPLACE FUNCTION holdara.error(nativo integer, texto text, tipo anyelement) RETURNS anyelement
LANGUAGE plpgsql AS $$ BEGIN
  RAISE EXCEPTION USING ERRCODE = 'HL000', MESSAGE = 'holdara[' || nativo || ']: ' || texto;
END $$)",
        // @@IDENTITY: the last identity value this session generated, NULL before any.
        R"(CREATE OR REPLACE FUNCTION holdara.identidad() RETURNS bigint LANGUAGE plpgsql AS $$
BEGIN RETURN lastval(); EXCEPTION WHEN object_not_in_prerequisite_state THEN RETURN NULL; END $$)",
        // A LIKE pattern (%, _, [abc], [a-c], [^x], an escape) as an anchored regular expression.
        R"(CREATE OR REPLACE FUNCTION holdara.patron(p text, esc text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE r text := '^'; i integer := 1; n integer := length(p); c text; j integer; clase text;
BEGIN
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    IF esc IS NOT NULL AND c = esc AND i < n THEN
      c := substr(p, i + 1, 1);
      IF c ~ '[[:alnum:] ]' THEN r := r || c; ELSE r := r || '\' || c; END IF;
      i := i + 2;
      CONTINUE;
    ELSIF c = '%' THEN r := r || '.*';
    ELSIF c = '_' THEN r := r || '.';
    ELSIF c = '[' THEN
      j := strpos(substr(p, i + 1), ']');
      IF j = 0 THEN
        r := r || '\[';
      ELSE
        clase := replace(replace(substr(p, i + 1, j - 1), '\', '\\'), '[', '\[');
        IF left(clase, 1) = '^' THEN r := r || '[^' || substr(clase, 2) || ']';
        ELSE r := r || '[' || clase || ']'; END IF;
        i := i + j + 1;
        CONTINUE;
      END IF;
    ELSIF c ~ '[[:alnum:] ]' THEN r := r || c;
    ELSE r := r || '\' || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN r || '$';
END $$)",
        // Case ignored, accents kept; the value's trailing blanks match the
        // pattern or are ignored ('ab ' LIKE 'ab_' and 'ab  ' LIKE 'ab' both hold).
        R"(CREATE OR REPLACE FUNCTION holdara.like(v text, p text, esc text DEFAULT NULL) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN esc IS NOT NULL AND length(esc) <> 1
    THEN holdara.error(506, 'The invalid escape character "' || esc || '" was specified in a LIKE predicate.', NULL::boolean)
    ELSE lower(v COLLATE "default") ~ (left(holdara.patron(lower(p COLLATE "default"), lower(esc COLLATE "default")), -1) || ' *$') END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.substring(t text, inicio integer, largo integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN largo < 0
    THEN holdara.error(537, 'Invalid length parameter passed to the LEFT or SUBSTRING function.', NULL::text)
    ELSE substring(t FROM inicio FOR largo) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.left(t text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 0
    THEN holdara.error(536, 'Invalid length parameter passed to the left function.', NULL::text)
    ELSE left(t, n) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.right(t text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 0
    THEN holdara.error(536, 'Invalid length parameter passed to the right function.', NULL::text)
    ELSE right(t, n) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.charindex(buscado text, t text, inicio integer DEFAULT 1) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN buscado IS NULL OR t IS NULL THEN NULL
    WHEN length(buscado) = 0 THEN 0
    ELSE COALESCE(NULLIF(strpos(lower(substr(t COLLATE "default", greatest(inicio, 1))), lower(buscado COLLATE "default")), 0)
                  + greatest(inicio, 1) - 1, 0)
  END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.replace(t text, buscado text, nuevo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(buscado) = 0 THEN t
    ELSE regexp_replace(t COLLATE "default", regexp_replace(buscado COLLATE "default", '([^[:alnum:] ])', '\\\1', 'g'),
                        replace(nuevo COLLATE "default", '\', '\\'), 'gi')
  END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.dateadd(parte text, n integer, d timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT d + make_interval(
  years => CASE WHEN parte = 'year' THEN n ELSE 0 END, months => CASE WHEN parte = 'month' THEN n ELSE 0 END,
  days => CASE WHEN parte = 'day' THEN n ELSE 0 END, hours => CASE WHEN parte = 'hour' THEN n ELSE 0 END,
  mins => CASE WHEN parte = 'minute' THEN n ELSE 0 END, secs => CASE WHEN parte = 'second' THEN n ELSE 0 END) $$)",
        // The number of boundaries crossed, as SQL Server counts them.
        R"(CREATE OR REPLACE FUNCTION holdara.datediff(parte text, a timestamp, b timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(CASE parte
  WHEN 'year' THEN extract(year FROM b) - extract(year FROM a)
  WHEN 'month' THEN (extract(year FROM b) - extract(year FROM a)) * 12 + extract(month FROM b) - extract(month FROM a)
  WHEN 'day' THEN CAST(b AS date) - CAST(a AS date)
  WHEN 'hour' THEN (extract(epoch FROM date_trunc('hour', b)) - extract(epoch FROM date_trunc('hour', a))) / 3600
  WHEN 'minute' THEN (extract(epoch FROM date_trunc('minute', b)) - extract(epoch FROM date_trunc('minute', a))) / 60
  ELSE extract(epoch FROM date_trunc('second', b)) - extract(epoch FROM date_trunc('second', a)) END AS integer) $$)",
        FuncionClave(),
        // MIN and MAX of texts by that key: the stored value of the least or greatest.
        R"(CREATE OR REPLACE FUNCTION holdara.menor(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN a IS NULL THEN b WHEN b IS NULL THEN a WHEN holdara.clave(b) COLLATE "C" < holdara.clave(a) THEN b ELSE a END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.mayor(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN a IS NULL THEN b WHEN b IS NULL THEN a WHEN holdara.clave(b) COLLATE "C" > holdara.clave(a) THEN b ELSE a END $$)",
        "CREATE OR REPLACE AGGREGATE holdara.min(text) (SFUNC = holdara.menor, STYPE = text, COMBINEFUNC = holdara.menor, "
        "PARALLEL = SAFE)",
        "CREATE OR REPLACE AGGREGATE holdara.max(text) (SFUNC = holdara.mayor, STYPE = text, COMBINEFUNC = holdara.mayor, "
        "PARALLEL = SAFE)",
        // SQL Server's text functions, with the same answers as the embedded engine's (FuncionesTexto).
        R"(CREATE OR REPLACE FUNCTION holdara.replicate(t text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 0 THEN NULL ELSE repeat(t, n) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.stuff(t text, inicio integer, largo integer, nuevo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN t IS NULL OR inicio IS NULL OR largo IS NULL OR inicio < 1 OR largo < 0 OR inicio > length(t) THEN NULL
    ELSE overlay(t PLACING coalesce(nuevo, '') FROM inicio FOR largo) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.patindex(p text, t text) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p IS NULL OR t IS NULL THEN RETURN NULL; END IF;
  IF length(p) = 0 THEN RETURN 0; END IF;
  IF left(p, 1) COLLATE "C" <> '%' THEN RETURN CASE WHEN holdara.like(t, p) THEN 1 ELSE 0 END; END IF;
  FOR i IN 1 .. length(t) LOOP
    IF holdara.like(substr(t, i), substr(p, 2)) THEN RETURN i; END IF;
  END LOOP;
  RETURN 0;
END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.reverse(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT reverse(t) $$)",
        // Converts to int, numeric, money or float: money takes a currency sign and commas.
        R"(CREATE OR REPLACE FUNCTION holdara.isnumeric(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN t IS NULL OR btrim(t, ' ') COLLATE "C" = '' THEN 0
    WHEN btrim(t, ' ') COLLATE "C" ~ '^([+-][$€£¥¢¤]?|[$€£¥¢¤][+-]?)?[0-9,]*([.][0-9]*)?$' THEN 1
    WHEN btrim(t, ' ') COLLATE "C" ~ '^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eEdD][+-]?[0-9]+)?$' THEN 1
    ELSE 0 END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.quotename(t text, q text DEFAULT '[') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN t IS NULL OR q IS NULL OR length(t) > 128 THEN NULL
    WHEN q COLLATE "C" IN ('[', ']') THEN '[' || replace(t COLLATE "C", ']', ']]') || ']'
    WHEN q COLLATE "C" IN ('(', ')') THEN '(' || replace(t COLLATE "C", ')', '))') || ')'
    WHEN q COLLATE "C" IN ('<', '>') THEN '<' || replace(t COLLATE "C", '>', '>>') || '>'
    WHEN q COLLATE "C" IN ('{', '}') THEN '{' || replace(t COLLATE "C", '}', '}}') || '}'
    WHEN q COLLATE "C" IN ('"', '''', '`') THEN q || replace(t COLLATE "C", q, q || q) || q
    END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.unicode(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN length(t) > 0 THEN ascii(t) END $$)",
        R"(CREATE OR REPLACE FUNCTION holdara.nchar(n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n BETWEEN 1 AND 65535 AND n NOT BETWEEN 55296 AND 57343 THEN chr(n) END $$)",
        // DATEPART as SQL Server counts it; weekday and week follow DATEFIRST (`primero`, Monday 1 ... Sunday 7).
        R"(CREATE OR REPLACE FUNCTION holdara.datepart(parte text, d timestamp, primero integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(CASE parte
  WHEN 'year' THEN extract(year FROM d) WHEN 'quarter' THEN extract(quarter FROM d)
  WHEN 'month' THEN extract(month FROM d) WHEN 'day' THEN extract(day FROM d) WHEN 'dayofyear' THEN extract(doy FROM d)
  WHEN 'weekday' THEN (CAST(extract(isodow FROM d) AS integer) - primero + 7) % 7 + 1
  WHEN 'week' THEN (CAST(extract(doy FROM d) AS integer) - 1 +
                    (CAST(extract(isodow FROM date_trunc('year', d)) AS integer) - primero + 7) % 7) / 7 + 1
  WHEN 'hour' THEN extract(hour FROM d) WHEN 'minute' THEN extract(minute FROM d)
  WHEN 'second' THEN floor(extract(second FROM d))
  WHEN 'millisecond' THEN floor(extract(milliseconds FROM d)) - floor(extract(second FROM d)) * 1000 END AS integer) $$)",
        // STR(v, largo, decimales): right-aligned; fewer decimals when they do not fit, stars when the integer does not.
        R"(CREATE OR REPLACE FUNCTION holdara.str(v double precision, largo integer, decimales integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE d integer; s text; entero text; caben integer;
BEGIN
  IF v IS NULL OR largo IS NULL OR decimales IS NULL OR largo <= 0 OR largo > 8000 OR decimales < 0 THEN RETURN NULL; END IF;
  d := least(decimales, 16);
  s := CAST(round(CAST(v AS numeric), d) AS text);
  IF length(s) > largo THEN
    entero := CAST(round(CAST(v AS numeric), 0) AS text);
    IF length(entero) > largo THEN RETURN repeat('*', largo); END IF;
    caben := largo - length(entero) - 1;
    s := CASE WHEN caben > 0 THEN CAST(round(CAST(v AS numeric), least(caben, d)) AS text) ELSE entero END;
    IF length(s) > largo THEN s := entero; END IF;
  END IF;
  RETURN lpad(s, largo);
END $$)",
        FuncionAscii(),
        FuncionChar(),
        // CONVERT(varchar, money, style): 0 two decimals, 1 with thousands separators, 2 and 126 four decimals.
        R"(CREATE OR REPLACE FUNCTION holdara.moneda_texto(v numeric, estilo integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN estilo IN (0, 1, 2, 126) THEN
    to_char(round(v, CASE WHEN estilo <= 1 THEN 2 ELSE 4 END), CASE estilo
      WHEN 0 THEN 'FM99999999999999999990.00' WHEN 1 THEN 'FM999,999,999,999,999,999,990.00'
      ELSE 'FM99999999999999999990.0000' END)
    ELSE holdara.error(281, estilo || ' is not a valid style number when converting from money to a character string.',
                       NULL::text) END $$)",
        std::string("COMMENT ON SCHEMA holdara IS 'holdara ") + kVersion + "'",
    };
    // The same vector object on every call; callers must not expect a fresh copy built from
    // changed maps.
    return s;
}

bool InstalacionPostgres::Instalada(Motor& motor) {
    // No row means the schema is missing. A NULL or different comment means another version, and
    // both give false.
    ResultadoEjecucion r = motor.Ejecutar(
        "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = 'holdara'");
    if (!r.Filas || r.Filas->NumFilas() == 0) return false;
    const Valor v = r.Filas->En(0, 0);
    auto t = std::get_if<std::string>(&v);
    return t && *t == std::string("holdara ") + kVersion;
}

void InstalacionPostgres::Instalar(Motor& motor) {
    // Opens a transaction only when the caller has none. Otherwise the installation joins the
    // caller's transaction, and committing or rolling back stays the caller's task.
    const bool propia = !motor.EnTransaccion();
    if (propia) motor.ComenzarTransaccion();
    try {
        // Two programs opening a new database at once: one installs, the other
        // waits for it and then finds every object there.
        motor.Ejecutar("SELECT pg_advisory_xact_lock(4711003)");
        // The advisory lock is released only when the enclosing transaction ends. A second
        // installer therefore waits until the first has committed or rolled back, then runs
        // statements that all succeed again on an existing schema.
        for (const auto& s : Sentencias()) motor.Ejecutar(s);
    } catch (...) {
        // Rolls back only the transaction this call opened, and only while the link is open and a
        // transaction is still there.
        if (propia && motor.Abierto() && motor.EnTransaccion()) {
            try {
                // A failing rollback is ignored, so the exception rethrown below is the original
                // failure and not the rollback's.
                motor.DeshacerTransaccion();
            } catch (const ErrorMotor&) {
            }
        }
        throw;
    }
    // The commit happens only for its own transaction. With a caller's transaction, nothing is
    // final until the caller commits.
    if (propia) motor.ConfirmarTransaccion();
}

bool InstalacionPostgres::LeerError(const std::string& mensaje, int& nativo, std::string& texto) {
    // The prefix is looked for anywhere in the message, so text the server puts before it is
    // skipped.
    size_t p = mensaje.find(kPrefijoError);
    if (p == std::string::npos) return false;
    size_t ini = p + std::char_traits<char>::length(kPrefijoError);
    size_t fin = mensaje.find("]: ", ini);
    // Between '[' and "]: " there must be one to six digits, which keeps atoi within int.
    // "holdara[537]: Invalid length parameter ...;\n" gives nativo 537.
    if (fin == std::string::npos || fin == ini || fin - ini > 6) return false;
    for (size_t i = ini; i < fin; ++i)
        if (mensaje[i] < '0' || mensaje[i] > '9') return false;
    nativo = std::atoi(mensaje.c_str() + ini);
    texto = mensaje.substr(fin + 3);
    while (!texto.empty() && (texto.back() == ';' || texto.back() == '\n' || texto.back() == ' ')) texto.pop_back();
    return true;
}

}  // namespace holdara
