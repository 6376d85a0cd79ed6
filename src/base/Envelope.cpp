/*
 * Seals a payload text with a salted digest and takes it apart again; wrap() and open() share
 * checkOf(), so a text opens as Ok only under the salts it was written with.
 */
#include "base/Envelope.h"

#include "base/JsonText.h"
#include "base/Md5.h"

namespace tintara::envelope {
namespace {

const char* const kWarning = "Do not try to modify this data, otherwise it will be discarded by the game!";

}  // namespace

std::string checkOf(std::string_view payload, Salts salts) {
  std::string salted;
  salted.reserve(salts.lead.size() + payload.size() + salts.trail.size());
  salted += salts.lead;
  salted += payload;
  salted += salts.trail;
  return engine::md5Hex(salted);
}

std::string wrap(std::string_view payload, Salts salts) {
  // The payload goes in as a string, not as nested JSON, so the digest covers its exact
  // characters.
  nlohmann::json envelope = {{"warning", kWarning}, {"data", payload}, {"check", checkOf(payload, salts)}};
  return encodeJson(envelope);
}

Opened open(std::string_view text, Salts salts) {
  auto decoded = decodeJson(text);
  // A default Opened means NotEnvelope with an empty payload.
  if (!decoded) return {};
  if (!decoded->is_object()) return {Opened::Status::NotObject, {}};
  auto data = decoded->find("data");
  if (data == decoded->end()) return {Opened::Status::NoData, {}};
  if (!data->is_string()) return {};
  // Filled before the check is compared, so a Mismatch still hands the payload over.
  Opened opened{Opened::Status::Ok, data->get<std::string>()};
  auto check = decoded->find("check");
  if (check == decoded->end() || !check->is_string() ||
      check->get_ref<const std::string&>() != checkOf(opened.payload, salts))
    opened.status = Opened::Status::Mismatch;
  return opened;
}

}  // namespace tintara::envelope
