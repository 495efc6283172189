// A `#[pinned_drop]` impl less generic than its type, for one instantiation or with a bound the
// type does not declare, is reported as such, with no where clause suggested for the type:
// with no where clause of the type's own, with one and with one ended by a comma.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(PinnedDrop)]
struct Guard<F> {
    #[pin]
    future: F,
}

#[pinned_drop]
impl PinnedDrop for Guard<u8> {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Bounded<F>
where
    F: Copy
{
    #[pin]
    value: F,
}

#[pinned_drop]
impl<F: Copy + Default> PinnedDrop for Bounded<F> {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(PinnedDrop)]
struct Buffer<const N: usize, T = u8>
where
    T: Copy,
{
    #[pin]
    items: [T; N],
}

#[pinned_drop]
impl<const N: usize> PinnedDrop for Buffer<N> {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {}
