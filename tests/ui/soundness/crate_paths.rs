// Two pinned field types that print alike, `$crate::Inner` of this crate and of another, each
// bound the generated `Unpin` impl: the type is not `Unpin`, as this crate's `Inner` is not.
use std::marker::PhantomPinned;

fn assert_unpin<T: Unpin>() {}

pub struct Inner(PhantomPinned);

macro_rules! declare {
    () => {
        kelvane_remote::remote! {
            #[pin]
            pub local: $crate::Inner,
        }
    };
}

declare!();

fn main() {
    assert_unpin::<Remote>();
}
