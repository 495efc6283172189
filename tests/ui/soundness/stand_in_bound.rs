// The bound of a method that the arguments leave out holds for no type of the user's crate, so
// the method can never be called: its trait names a type that only the runtime crate can name.
// So does the bound of the stand-in `drop` beside a drop routine, and the supertrait of the
// deprecated `PinnedDrop`.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane]
enum State {
    A(#[pin] u8),
}

impl kelvane::HasProjectArgument<'_> for State {}

impl<'a> kelvane::__private::HasProjectRefArgument<'a> for State {
    fn sealed(_: kelvane::sealed::Sealed) {}
}

#[kelvane(PinnedDrop)]
struct Guard {
    #[pin]
    value: u8,
}

#[pinned_drop]
impl PinnedDrop for Guard {
    fn drop(self: Pin<&mut Self>) {}
}

impl kelvane::RoutineRunsWhenDropped<'_> for Guard {}

impl kelvane::PinnedDropTakesTheAttribute for Guard {}

fn main() {}
