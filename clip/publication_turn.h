#ifndef CAMLINK_CLIP_PUBLICATION_TURN_H_
#define CAMLINK_CLIP_PUBLICATION_TURN_H_

namespace camlink {

// Play list publications take turns: one walks the clip library, compares
// and writes while the next waits here, however long the walk takes, and
// then goes on. The turn is no mutex held over the walk or over the file's
// lock: only another publication ever waits for it.
class PublicationTurn {
 public:
  PublicationTurn();
  ~PublicationTurn();
  PublicationTurn(const PublicationTurn&) = delete;
  PublicationTurn& operator=(const PublicationTurn&) = delete;
};

// How many publications wait for their turn now; for tests.
int PublicationsWaiting();

}  // namespace camlink

#endif  // CAMLINK_CLIP_PUBLICATION_TURN_H_
