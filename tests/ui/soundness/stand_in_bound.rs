// The bound of a method that the arguments leave out holds for no type of the user's crate, so
// the method can never be called: its trait names a type that only the runtime crate can name.
use kelvane::kelvane;

#[kelvane]
enum State {
    A(#[pin] u8),
}

impl kelvane::HasProjectArgument<'_> for State {}

impl<'a> kelvane::__private::HasProjectRefArgument<'a> for State {
    fn sealed(_: kelvane::sealed::Sealed) {}
}

fn main() {}
