//! An intrusive list of subscribers that unlink themselves when dropped.
//!
//! A `Registry` keeps no storage of its own: every `Subscriber` carries the
//! links to its neighbours, and the list is threaded through raw pointers to
//! the subscribers themselves. Such a pointer stays valid only while its
//! target neither moves nor goes away, so both types are pinned (a
//! `#[pin] PhantomPinned` field makes them `!Unpin`) and both use
//! `#[pinned_drop]`: a dropped subscriber takes itself out of the list, and a
//! dropped registry detaches the subscribers it still holds. Pinning
//! guarantees that a pinned value's drop runs before its memory is reused,
//! so no pointer in the list ever dangles.

use std::cell::Cell;
use std::marker::PhantomPinned;
use std::pin::{pin, Pin};
use std::ptr;

use kelvane::{kelvane, pinned_drop};

/// A member of at most one registry's list.
#[kelvane(PinnedDrop)]
struct Subscriber {
    name: &'static str,
    notified: Cell<u32>,
    registry: Cell<*const Registry>,
    prev: Cell<*const Subscriber>,
    next: Cell<*const Subscriber>,
    // Pinned, so the subscriber is `Unpin` only if `PhantomPinned` were:
    // never. Without `#[pin]` it would be `Unpin` and could move while linked.
    #[pin]
    _pinned: PhantomPinned,
}

/// The head of a list of subscribers.
#[kelvane(PinnedDrop)]
struct Registry {
    first: Cell<*const Subscriber>,
    #[pin]
    _pinned: PhantomPinned,
}

impl Subscriber {
    fn new(name: &'static str) -> Self {
        Self {
            name,
            notified: Cell::new(0),
            registry: Cell::new(ptr::null()),
            prev: Cell::new(ptr::null()),
            next: Cell::new(ptr::null()),
            _pinned: PhantomPinned,
        }
    }

    fn is_linked(self: Pin<&Self>) -> bool {
        !self.project_ref().registry.get().is_null()
    }

    /// Takes the subscriber out of its registry's list, if it is in one.
    fn unlink(self: Pin<&Self>) {
        let this = self.project_ref();
        let registry = this.registry.replace(ptr::null());
        if registry.is_null() {
            return;
        }
        let (prev, next) = (
            this.prev.replace(ptr::null()),
            this.next.replace(ptr::null()),
        );
        // SAFETY: every pointer in a list points at a pinned, live value:
        // subscribers and registries unlink in their drop, before their
        // memory can be reused, and nothing here runs concurrently (raw
        // pointers make both types neither `Send` nor `Sync`).
        unsafe {
            match prev.as_ref() {
                Some(prev) => prev.next.set(next),
                None => (*registry).first.set(next),
            }
            if let Some(next) = next.as_ref() {
                next.prev.set(prev);
            }
        }
    }
}

#[pinned_drop]
impl PinnedDrop for Subscriber {
    fn drop(self: Pin<&mut Self>) {
        let linked = self.as_ref().is_linked();
        self.as_ref().unlink();
        if linked {
            println!("  {} is dropped and unlinks itself", self.name);
        }
    }
}

impl Registry {
    fn new() -> Self {
        Self {
            first: Cell::new(ptr::null()),
            _pinned: PhantomPinned,
        }
    }

    /// Puts `subscriber` at the front of the list, moving it out of any list it was in.
    fn subscribe(self: Pin<&Self>, subscriber: Pin<&Subscriber>) {
        subscriber.unlink();
        let this = self.project_ref();
        let node = subscriber.project_ref();
        let first = this.first.get();
        node.registry.set(self.get_ref());
        node.next.set(first);
        // SAFETY: `first` is null or a live, pinned member of this list (see `unlink`).
        if let Some(first) = unsafe { first.as_ref() } {
            first.prev.set(subscriber.get_ref());
        }
        this.first.set(subscriber.get_ref());
        println!("  {} subscribes", subscriber.name);
    }

    /// The subscribers from the front of the list to its back.
    ///
    /// # Safety
    ///
    /// No subscriber may be dropped, and no list changed, while the iterator
    /// or a reference it yielded is in use: the borrow checker does not tie
    /// a yielded reference to the owner of the subscriber.
    unsafe fn members(self: Pin<&Self>) -> impl Iterator<Item = &Subscriber> {
        let mut cursor = self.project_ref().first.get();
        std::iter::from_fn(move || {
            // SAFETY: the members are live and pinned (see `unlink`), and the
            // caller keeps them so while the iterator is in use.
            let member = unsafe { cursor.as_ref()? };
            cursor = member.next.get();
            Some(member)
        })
    }

    fn names(self: Pin<&Self>) -> Vec<&'static str> {
        // SAFETY: only the names leave the loop, and nothing in it drops or links.
        unsafe { self.members() }
            .map(|member| member.name)
            .collect()
    }

    /// Counts one notification on every subscriber.
    fn notify(self: Pin<&Self>) {
        // SAFETY: the loop only counts; it drops and links nothing.
        for member in unsafe { self.members() } {
            member.notified.set(member.notified.get() + 1);
        }
        println!("  notified {:?}", self.names());
    }
}

#[pinned_drop]
impl PinnedDrop for Registry {
    fn drop(self: Pin<&mut Self>) {
        let mut detached = Vec::new();
        let mut cursor = self.first.replace(ptr::null());
        // SAFETY: the members are live and pinned (see `Subscriber::unlink`).
        while let Some(member) = unsafe { cursor.as_ref() } {
            cursor = member.next.replace(ptr::null());
            member.prev.set(ptr::null());
            member.registry.set(ptr::null());
            detached.push(member.name);
        }
        println!("  the registry is dropped and detaches {detached:?}");
    }
}

fn main() {
    println!("a registry on the stack, subscribers on the stack and in a box:");
    let registry = pin!(Registry::new());
    let registry = registry.into_ref();
    let alice = pin!(Subscriber::new("alice"));
    let alice = alice.into_ref();
    registry.subscribe(alice);
    {
        let bob = Box::pin(Subscriber::new("bob"));
        registry.subscribe(bob.as_ref());
        registry.notify();
        assert_eq!(registry.names(), ["bob", "alice"]);
    }
    registry.notify();
    assert_eq!(registry.names(), ["alice"]);
    assert_eq!(alice.notified.get(), 2);

    println!("a registry dropped before its subscriber:");
    let carol = pin!(Subscriber::new("carol"));
    let carol = carol.into_ref();
    {
        let short_lived = Box::pin(Registry::new());
        short_lived.as_ref().subscribe(carol);
        short_lived.as_ref().notify();
        assert!(carol.is_linked());
    }
    assert!(!carol.is_linked());
    assert_eq!(carol.notified.get(), 1);

    println!("a detached subscriber joins the first registry:");
    registry.subscribe(carol);
    assert_eq!(registry.names(), ["carol", "alice"]);
    println!("done; alice and carol unlink as main returns:");
}
