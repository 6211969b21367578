#pragma once

// The fixture keys in tests/fixtures (made with gpg by tests/fixtures/make-fixtures.sh).
// Ids are the 16-hex-digit key ids of the primary keys, as the key cache names keys.
namespace Fixtures {
}  // namespace Fixtures
