-- The analytics events of every player, one row per event, as the game's forwarder sends them
-- (INSERT INTO heist_events FORMAT JSONEachRow, one JSON object per line). The forwarder creates
-- the table when it is missing; the game may name another table.
--
-- (session, seq) identifies an event. A batch sent again after a time-out or a crash adds the
-- same rows a second time; they collapse into one when parts merge, and queries that read
-- with FINAL see each event once:
--
--   SELECT name, count() FROM heist_events FINAL GROUP BY name
CREATE TABLE IF NOT EXISTS heist_events
(
    t DateTime,      -- wall clock when the event was logged (unix seconds on the wire)
    session String,  -- one run of the game: "<unix seconds>-<pid>-<random hex>"
    seq UInt64,      -- 1, 2, ... in the order the run logged its events
    ms UInt64,       -- milliseconds of the run's clock (unscaled real time) since it began
    name String      -- the event name, exactly as the game built it
)
ENGINE = ReplacingMergeTree()
PARTITION BY toYYYYMM(t)
ORDER BY (session, seq)
