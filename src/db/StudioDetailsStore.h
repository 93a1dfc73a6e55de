#pragma once

#include "config/ProgramSettings.h"

#include <optional>

class DatabaseHolder;

// The studio's details (PhotoStudioDetails) and logo (PhotoStudioLogo), each
// a table of at most one row that is replaced as a whole. Every call is one
// operation on the holder; errors arrive as DatabaseError.
class StudioDetailsStore {
public:
    explicit StudioDetailsStore(DatabaseHolder &holder);

    // The stored details, every column as text (empty for NULL); with
    // several rows the last one. nullopt when the table has no row.
    std::optional<StudioDetails> loadDetails() const;
    // Replaces the row by `details` as one unit of work, so that a value the
    // table cannot hold (a text over 255 characters) keeps the stored row.
    // The postal code is stored as typed, like every other text.
    void saveDetails(const StudioDetails &details) const;

    // The stored logo; empty when there is none (with several rows the last).
    StudioLogo loadLogo() const;
    // Replaces the logo row by `logo` as one unit of work, or deletes it
    // when `logo` is empty.
    void saveLogo(const StudioLogo &logo) const;

private:
    DatabaseHolder &m_holder;
};

// The MIME type stored with a logo picked from `fileName`, by its extension
// without regard to letter case: "image/jpeg" (.jpg, .jpeg), "image/bitmap"
// (.bmp), "image/png", "image/gif", otherwise empty.
QString LogoMimeTypeOf(const QString &fileName);
