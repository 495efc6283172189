//! The templates that write the projection types and methods of a `#[kelvane]` item.
//!
//! `#[kelvane]` reads and checks the item, then emits one call of `__private::project_struct!` or
//! `__private::project_enum!` that describes it. The templates write what every item of the
//! shape gets; the few items whose errors point at the user's tokens (the `Unpin` impl, the
//! `Drop` items, the argument markers and the warnings at fields) come written, with their spans,
//! and are placed as they are.
//!
//! # The call
//!
//! ```text
//! project_struct! {
//!     [items before the types] [attributes of the anonymous block] 'pin visibility
//!     Name [<impl generics>] [<type arguments>] [where clause]
//!     [<projection generics>] [<projection arguments>]
//!     project MutName [attributes]
//!     project_ref RefName [attributes]
//!     pattern { a: __field0, b: __field1 } pins [__field1 __field0]
//!     fields { [projection where clause] FIELD, .. }      or      fields ( [..] FIELD, .. )
//!     (project_replace OwnName [attributes] project_replace
//!         [<owned generics>] [<type arguments>] [where clause of the method]
//!         guards [__field1 __field0] fields { [owned where clause] FIELD, .. })
//!     [stand-in methods] [items in the anonymous block]
//! }
//!
//! project_enum! {
//!     [items before the types] [attributes of the anonymous block] 'pin visibility
//!     Name [<impl generics>] [<type arguments>] [where clause]
//!     (project MutName [attributes] [<generics>] [<arguments>] [where clause] { VARIANT, .. })
//!     (project_ref RefName [attributes] [<generics>] [<arguments>] [where clause] { VARIANT, .. })
//!     (project_replace OwnName [attributes] project_replace
//!         [<generics>] [<arguments>] [where clause] { VARIANT, .. })
//!     [stand-in methods] [items in the anonymous block]
//! }
//! ```
//!
//! - `[..]` holds tokens that the templates write out as they are; a part in `(..)` is there
//!   only when the item has that projection, and the stand-in of its method otherwise.
//! - A `FIELD` is `[attributes] visibility name: [type, binding] []` for a pinned field and
//!   `[attributes] visibility name: [] [type, binding]` for the others, without `name:` in a
//!   tuple's `( .. )`: the field stands in the slot of its kind, so that one repetition writes
//!   either. The type has `Self` replaced by the item's type, and a trait object in it keeps
//!   the default lifetime it has in the field (`FieldType<..>`). No type is written inside an
//!   `unsafe` block: the bodies take the bindings alone.
//! - A `VARIANT` is `[attributes] Name [pattern] [pins]`, then `{ FIELD, .. }`, `( FIELD, .. )`
//!   or nothing.
//! - The pattern destructures the fields into their bindings and builds the projection from
//!   them again. The pins and guards are the bindings of the pinned fields, the last first:
//!   the guards drop the pinned fields in declaration order.
//! - Every name and binding carries the span it has in errors. Where a span of the argument
//!   matters, it comes with the tokens: the second `project_replace` is the method's name at
//!   the argument, and the where clause of the method is at the type of the last field.
//! - A list that a part in `(..)` needs comes in that part: a repetition takes its count from
//!   every list inside it.
//!
//! The paths into this crate are written `$crate::__private::..`, which names this crate
//! however the user's crate reaches it, renamed or through a re-export, without the path of
//! `crate = ..`: that path is needed only for the call itself and for the items that come
//! written.
//!
//! Names that the templates introduce are their own: the locals (`__self_ptr`,
//! `__replacement`, `__result`, `__guard`) are hygienic, and the projection types, the
//! methods and the bindings come with the call.
//!
//! A matcher declares each name once, so the fields of each list have names of their own:
//! `n..` in braces and `t..` in parentheses, after `o` in the owned projection's list, and
//! after `m`, `r` or `o` in an enum's projections; then `l` attributes, `v` visibility, `f` name,
//! `p` and `pb` the type and binding of a pinned field, `u` and `ub` those of the others.

/// The projection types and methods of a struct, named or tuple.
#[doc(hidden)]
#[macro_export]
macro_rules! __kelvane_project_struct {
    (
        [$($before:tt)*] [$($frame:tt)*] $lt:lifetime $vis:vis
        $name:ident [$($impl_generics:tt)*] [$($ty_generics:tt)*] [$($where:tt)*]
        [$($proj_generics:tt)*] [$($proj_ty_generics:tt)*]
        project $mut:ident [$($mut_attrs:tt)*]
        project_ref $ref:ident [$($ref_attrs:tt)*]
        pattern $pattern:tt pins [$($pin:ident)*]
        fields
        $({ [$($nw:tt)*] $(
            [$($nl:tt)*] $nv:vis $nf:ident : [$($np:ty, $npb:ident)?] [$($nu:ty, $nub:ident)?],
        )* })?
        $(( [$($tw:tt)*] $(
            [$($tl:tt)*] $tv:vis [$($tp:ty, $tpb:ident)?] [$($tu:ty, $tub:ident)?],
        )* ))?
        $(
            project_replace $own:ident [$($own_attrs:tt)*] $replace:ident
            [$($own_generics:tt)*] [$($own_args:tt)*] [$($replace_where:tt)*]
            guards [$($guard:ident)*]
            fields
            $({ [$($onw:tt)*] $(
                [$($onl:tt)*] $onv:vis $onf:ident : [$($onp:ty, $onpb:ident)?] [$($onu:ty, $onub:ident)?],
            )* })?
            $(( [$($otw:tt)*] $(
                [$($otl:tt)*] $otv:vis [$($otp:ty, $otpb:ident)?] [$($otu:ty, $otub:ident)?],
            )* ))?
        )?
        [$($stand_ins:tt)*] [$($impls:tt)*]
    ) => {
        $($before)*

        $($mut_attrs)*
        $vis struct $mut $($proj_generics)* $($($nw)* {$(
            $($nl)* $nv $nf: $($crate::__private::Pin<&$lt mut $np>)? $(&$lt mut $nu)?,
        )*})? $(($(
            $($tl)* $tv $($crate::__private::Pin<&$lt mut $tp>)? $(&$lt mut $tu)?,
        )*) $($tw)*;)?

        $($ref_attrs)*
        $vis struct $ref $($proj_generics)* $($($nw)* {$(
            $($nl)* $nv $nf: $($crate::__private::Pin<&$lt $np>)? $(&$lt $nu)?,
        )*})? $(($(
            $($tl)* $tv $($crate::__private::Pin<&$lt $tp>)? $(&$lt $tu)?,
        )*) $($tw)*;)?

        $(
            $($own_attrs)*
            $vis struct $own $($own_generics)* $($($onw)* {$(
                $($onl)* $onv $onf: $($crate::__private::PhantomData<$onp>)? $($onu)?,
            )*})? $(($(
                $($otl)* $otv $($crate::__private::PhantomData<$otp>)? $($otu)?,
            )*) $($otw)*;)?
        )?

        $($frame)*
        const _: () = {
            impl $($impl_generics)* $name $($ty_generics)* $($where)* {
                #[allow(dead_code)]
                #[inline]
                $vis fn project<$lt>(
                    self: $crate::__private::Pin<&$lt mut Self>,
                ) -> $mut $($proj_ty_generics)* {
                    unsafe {
                        let Self $pattern = $crate::__private::Pin::get_unchecked_mut(self);
                        $(let $pin = $crate::__private::Pin::new_unchecked($pin);)*
                        $mut $pattern
                    }
                }

                #[allow(dead_code)]
                #[inline]
                $vis fn project_ref<$lt>(
                    self: $crate::__private::Pin<&$lt Self>,
                ) -> $ref $($proj_ty_generics)* {
                    unsafe {
                        let Self $pattern = $crate::__private::Pin::get_ref(self);
                        $(let $pin = $crate::__private::Pin::new_unchecked($pin);)*
                        $ref $pattern
                    }
                }

                $(
                    #[allow(dead_code)]
                    #[inline]
                    $vis fn $replace(
                        self: $crate::__private::Pin<&mut Self>,
                        __replacement: Self,
                    ) -> $own $($own_args)* $($replace_where)* {
                        unsafe {
                            let __self_ptr: *mut Self =
                                $crate::__private::Pin::get_unchecked_mut(self);
                            let __guard = $crate::__private::UnsafeOverwriteGuard::new(
                                __self_ptr,
                                __replacement,
                            );
                            let Self $pattern = &mut *__self_ptr;
                            let __result = $own $({$(
                                $onf: $($crate::__private::pinned_field($onpb))?
                                    $($crate::__private::ptr::read($onub))?,
                            )*})? $(($(
                                $($crate::__private::pinned_field($otpb))?
                                    $($crate::__private::ptr::read($otub))?,
                            )*))?;
                            {
                                $(let __guard =
                                    $crate::__private::UnsafeDropInPlaceGuard::new($guard);)*
                            }
                            __result
                        }
                    }
                )?

                $($stand_ins)*
            }

            $($impls)*
        };
    };
}

/// The projection enums and methods of an enum, each only where its projection is named.
#[doc(hidden)]
#[macro_export]
macro_rules! __kelvane_project_enum {
    (
        [$($before:tt)*] [$($frame:tt)*] $lt:lifetime $vis:vis
        $name:ident [$($impl_generics:tt)*] [$($ty_generics:tt)*] [$($where:tt)*]
        $(
            project $mut:ident [$($mut_attrs:tt)*]
            [$($mut_generics:tt)*] [$($mut_args:tt)*] [$($mut_where:tt)*] {$(
                [$($ml:tt)*] $mv:ident [$($mpat:tt)*] [$($mpin:ident)*]
                $({$(
                    [$($mnl:tt)*] $mnv:vis $mnf:ident : [$($mnp:ty, $mnpb:ident)?] [$($mnu:ty, $mnub:ident)?],
                )*})?
                $(($(
                    [$($mtl:tt)*] $mtv:vis [$($mtp:ty, $mtpb:ident)?] [$($mtu:ty, $mtub:ident)?],
                )*))?,
            )*}
        )?
        $(
            project_ref $ref:ident [$($ref_attrs:tt)*]
            [$($ref_generics:tt)*] [$($ref_args:tt)*] [$($ref_where:tt)*] {$(
                [$($rl:tt)*] $rv:ident [$($rpat:tt)*] [$($rpin:ident)*]
                $({$(
                    [$($rnl:tt)*] $rnv:vis $rnf:ident : [$($rnp:ty, $rnpb:ident)?] [$($rnu:ty, $rnub:ident)?],
                )*})?
                $(($(
                    [$($rtl:tt)*] $rtv:vis [$($rtp:ty, $rtpb:ident)?] [$($rtu:ty, $rtub:ident)?],
                )*))?,
            )*}
        )?
        $(
            project_replace $own:ident [$($own_attrs:tt)*] $replace:ident
            [$($own_generics:tt)*] [$($own_args:tt)*] [$($own_where:tt)*] {$(
                [$($ol:tt)*] $ov:ident [$($opat:tt)*] [$($oguard:ident)*]
                $({$(
                    [$($onl:tt)*] $onv:vis $onf:ident : [$($onp:ty, $onpb:ident)?] [$($onu:ty, $onub:ident)?],
                )*})?
                $(($(
                    [$($otl:tt)*] $otv:vis [$($otp:ty, $otpb:ident)?] [$($otu:ty, $otub:ident)?],
                )*))?,
            )*}
        )?
        [$($stand_ins:tt)*] [$($impls:tt)*]
    ) => {
        $($before)*

        $(
            $($mut_attrs)*
            $vis enum $mut $($mut_generics)* $($mut_where)* {$(
                $($ml)* $mv $({$(
                    $($mnl)* $mnf: $($crate::__private::Pin<&$lt mut $mnp>)? $(&$lt mut $mnu)?,
                )*})? $(($(
                    $($mtl)* $($crate::__private::Pin<&$lt mut $mtp>)? $(&$lt mut $mtu)?,
                )*))?,
            )*}
        )?

        $(
            $($ref_attrs)*
            $vis enum $ref $($ref_generics)* $($ref_where)* {$(
                $($rl)* $rv $({$(
                    $($rnl)* $rnf: $($crate::__private::Pin<&$lt $rnp>)? $(&$lt $rnu)?,
                )*})? $(($(
                    $($rtl)* $($crate::__private::Pin<&$lt $rtp>)? $(&$lt $rtu)?,
                )*))?,
            )*}
        )?

        $(
            $($own_attrs)*
            $vis enum $own $($own_generics)* $($own_where)* {$(
                $($ol)* $ov $({$(
                    $($onl)* $onf: $($crate::__private::PhantomData<$onp>)? $($onu)?,
                )*})? $(($(
                    $($otl)* $($crate::__private::PhantomData<$otp>)? $($otu)?,
                )*))?,
            )*}
        )?

        $($frame)*
        const _: () = {
            impl $($impl_generics)* $name $($ty_generics)* $($where)* {
                $(
                    #[allow(dead_code)]
                    #[inline]
                    $vis fn project<$lt>(
                        self: $crate::__private::Pin<&$lt mut Self>,
                    ) -> $mut $($mut_args)* {
                        unsafe {
                            match $crate::__private::Pin::get_unchecked_mut(self) {$(
                                Self::$mv $($mpat)* => {
                                    $(let $mpin = $crate::__private::Pin::new_unchecked($mpin);)*
                                    $mut::$mv $($mpat)*
                                }
                            )*}
                        }
                    }
                )?

                $(
                    #[allow(dead_code)]
                    #[inline]
                    $vis fn project_ref<$lt>(
                        self: $crate::__private::Pin<&$lt Self>,
                    ) -> $ref $($ref_args)* {
                        unsafe {
                            match $crate::__private::Pin::get_ref(self) {$(
                                Self::$rv $($rpat)* => {
                                    $(let $rpin = $crate::__private::Pin::new_unchecked($rpin);)*
                                    $ref::$rv $($rpat)*
                                }
                            )*}
                        }
                    }
                )?

                $(
                    #[allow(dead_code)]
                    #[inline]
                    $vis fn $replace(
                        self: $crate::__private::Pin<&mut Self>,
                        __replacement: Self,
                    ) -> $own $($own_args)* {
                        unsafe {
                            let __self_ptr: *mut Self =
                                $crate::__private::Pin::get_unchecked_mut(self);
                            let __guard = $crate::__private::UnsafeOverwriteGuard::new(
                                __self_ptr,
                                __replacement,
                            );
                            match &mut *__self_ptr {$(
                                Self::$ov $($opat)* => {
                                    let __result = $own::$ov $({$(
                                        $onf: $($crate::__private::pinned_field($onpb))?
                                            $($crate::__private::ptr::read($onub))?,
                                    )*})? $(($(
                                        $($crate::__private::pinned_field($otpb))?
                                            $($crate::__private::ptr::read($otub))?,
                                    )*))?;
                                    {
                                        $(let __guard =
                                            $crate::__private::UnsafeDropInPlaceGuard::new(
                                                $oguard,
                                            );)*
                                    }
                                    __result
                                }
                            )*}
                        }
                    }
                )?

                $($stand_ins)*
            }

            $($impls)*
        };
    };
}
