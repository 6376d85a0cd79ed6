#pragma once
// The envelope of a protected data file: a JSON object {warning, data, check},
// where `data` is the payload as JSON text and `check` the MD5 of the leading
// salt + that text + the trailing salt. Written and opened here so that the
// game, its command line and a server share one reading of it.
#include <optional>
#include <string>
#include <string_view>

namespace tintara::envelope {

struct Salts {
  std::string_view lead;
  std::string_view trail;
};

// The check of a payload text under the salts.
std::string checkOf(std::string_view payload, Salts salts);

// The whole file text of a payload text.
std::string wrap(std::string_view payload, Salts salts);

struct Opened {
  enum class Status {
    Ok,          // `payload` is the data text and the check matches
    Mismatch,    // `payload` is the data text, the check is absent or wrong
    NoData,      // an object without a `data` member (an empty file's form)
    NotObject,   // JSON, but not an object
    NotEnvelope  // not JSON, or a `data` that is not text
  };
  Status status = Status::NotEnvelope;
  std::string payload;
};

// Opens the file text; the payload itself is not decoded.
Opened open(std::string_view text, Salts salts);

}  // namespace tintara::envelope
