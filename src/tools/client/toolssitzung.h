#pragma once

#include <QString>
#include <functional>
#include <optional>

// Device identity and the storage of the tools token.
namespace ToolsSitzung {

using TokenAnbieter = std::function<std::optional<QString>()>;

// The provider through which the root view hands over the suite's tools token. While one is
// installed, the tools module's own keychain item is not consulted.
void setTokenAnbieter(TokenAnbieter anbieter);
bool hatTokenAnbieter();

// A tools token begins with the tools prefix and is longer than it.
bool istToolsToken(const QString &text);

// Stores a tools token in the tools module's own item; false for another kind or a failed add.
bool tokenSpeichern(const QString &token);
void tokenLoeschen();

// The installation's identity towards the tools sign-in, created once.
QString geraeteID();

// The built-in API host's name, percent-encoded, or "ohne-server".
QString serverName();

enum class Eintrag { token, faceID };
QString schluesselbundDienst();
QString schluesselbundKonto(Eintrag eintrag);
std::optional<QString> schluesselbundLesen(Eintrag eintrag);

} // namespace ToolsSitzung

// The tools token for the next request, read anew on every call.
std::optional<QString> toolsToken();
