// A `crate = ...` path that does not resolve is reported once, at the path, however many
// fields are pinned.
use kelvane::kelvane;

#[kelvane(crate = nothere, project = PairProj)]
struct Pair<F> {
    #[pin]
    future: F,
    #[pin]
    other: F,
    polls: u32,
}

#[kelvane(crate = "nothere::kelvane", project = StateProj)]
enum State<F> {
    Running(#[pin] F),
    Done {
        #[pin]
        output: u8,
    },
}

fn main() {}
