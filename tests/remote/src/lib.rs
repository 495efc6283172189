//! A crate whose macro declares a projected item, for the tests of items made across crates.
#![no_std]

/// An `Unpin` type of this crate.
pub struct Inner(pub u8);

/// Declares `Remote` with a pinned field of this crate's `Inner`, followed by `fields`.
#[macro_export]
macro_rules! remote {
    ($($fields:tt)*) => {
        #[$crate::__kelvane::kelvane]
        pub struct Remote {
            #[pin]
            pub inner: $crate::Inner,
            $($fields)*
        }
    };
}

#[doc(hidden)]
pub use kelvane as __kelvane;
